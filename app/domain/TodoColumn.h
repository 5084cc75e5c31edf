#pragma once

#include "domain/Hashing.h"

#include <QString>

#include <cstddef>

// One user-made column of the private task board. Tasks without a column
// form the board's unsorted area, which is not a column.
struct TodoColumn
{
    QString id;
    QString name;
    int position = 0; // columns are shown in ascending position

    bool operator==(const TodoColumn &) const = default;
};

inline size_t qHash(const TodoColumn &column, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, column.id, column.name, column.position);
}
