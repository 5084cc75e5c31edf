#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <type_traits>

// Field-wise hashing of records: every field in declared order is mixed into
// one seed. An absent optional hashes differently from any present value.
namespace Hashing {

template<typename T>
size_t of(const T &value, size_t seed);

template<typename T>
size_t of(const std::optional<T> &value, size_t seed)
{
    return value ? of(*value, qHash(true, seed)) : qHash(false, seed);
}

template<typename T>
size_t of(const T &value, size_t seed)
{
    if constexpr (std::is_enum_v<T>)
        return qHash(static_cast<std::underlying_type_t<T>>(value), seed);
    else
        return qHash(value, seed);
}

// Mixes each value in turn, in the way of qHashMulti.
template<typename... T>
size_t combine(size_t seed, const T &...values)
{
    ((seed ^= of(values, 0) + 0x9e3779b9 + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

} // namespace Hashing
