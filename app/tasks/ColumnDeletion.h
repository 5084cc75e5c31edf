#pragma once

#include "domain/TodoColumn.h"

#include <QList>
#include <QString>

#include <optional>

// What undoing the deletion of a board column needs: the column and where
// each of its tasks stood in it.
struct ColumnDeletion
{
    struct Member
    {
        QString todoId;
        std::optional<int> position;

        bool operator==(const Member &) const = default;
    };

    TodoColumn column;
    QList<Member> members;

    bool operator==(const ColumnDeletion &) const = default;
};
