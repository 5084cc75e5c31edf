#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QString>

#include <optional>

// How sure the mail analysis was that a message asks something of the mailbox
// owner. Stored as its raw text.
enum class TodoDetection {
    todo,     // "todo": one or more concrete things are asked of the owner
    possible, // "possible": something might be expected, but it is ambiguous
    none,     // "none": nothing is asked of the owner
};

QString toRaw(TodoDetection detection);
template<>
std::optional<TodoDetection> fromRaw<TodoDetection>(const QString &raw);

inline size_t qHash(TodoDetection detection, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(detection), seed);
}
