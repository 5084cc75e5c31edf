#pragma once

#include "domain/TodoItem.h"

#include <QUuid>

// The most recent rejection of a task, kept so that the user can undo it from
// a notice. A fresh `id` per rejection lets a delayed clean-up tell whether a
// newer rejection has replaced the one it was started for.
struct TodoRejection
{
    QUuid id;
    TodoItem todo;       // the task as it stood before the rejection
    TodoStatus status{}; // the status the task was moved to

    bool operator==(const TodoRejection &) const = default;
};
