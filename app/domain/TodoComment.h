#pragma once

#include "domain/Hashing.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

// One comment on a message, or on a task made from it.
struct TodoComment
{
    qint64 id = 0; // the store's row number: increasing, never reused
    QString emailId;
    std::optional<QString> todoId;
    QString text;
    std::optional<QDateTime> createdAt;

    bool operator==(const TodoComment &) const = default;
};

inline size_t qHash(const TodoComment &comment, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, comment.id, comment.emailId, comment.todoId, comment.text, comment.createdAt);
}
