#pragma once

#include "domain/Hashing.h"

#include <QString>

#include <cstddef>

// One edge of the blocking relation between tasks: `blocker` must be done
// before `blocked`.
struct TodoDependency
{
    QString blocker;
    QString blocked;

    bool operator==(const TodoDependency &) const = default;
};

inline size_t qHash(const TodoDependency &dependency, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, dependency.blocker, dependency.blocked);
}
