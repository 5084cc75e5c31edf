#pragma once

#include "domain/JsonDecoding.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

// Enumerations that are stored or exchanged as fixed texts ("raw values").
//
// Each such enumeration provides an overload `QString toRaw(Enum)` and a
// specialisation of `fromRaw<Enum>`. Reading a text back is an exact,
// case-sensitive match; a text that matches no case gives no value, and the
// caller decides the fallback.
template<typename Enum>
std::optional<Enum> fromRaw(const QString &raw);

namespace RawValue {

template<typename Enum>
struct Entry
{
    Enum value;
    QStringView raw;
};

// The text of `value` in a table that lists every case once.
template<typename Enum, std::size_t N>
QString text(const Entry<Enum> (&table)[N], Enum value)
{
    for (const Entry<Enum> &entry : table) {
        if (entry.value == value)
            return entry.raw.toString();
    }
    Q_UNREACHABLE();
    return QString();
}

template<typename Enum, std::size_t N>
std::optional<Enum> find(const Entry<Enum> (&table)[N], QStringView raw)
{
    for (const Entry<Enum> &entry : table) {
        if (entry.raw == raw)
            return entry.value;
    }
    return std::nullopt;
}

// The cases of a table in its order (the declared order of the enumeration).
template<typename Enum, std::size_t N>
QList<Enum> cases(const Entry<Enum> (&table)[N])
{
    QList<Enum> result;
    result.reserve(static_cast<qsizetype>(N));
    for (const Entry<Enum> &entry : table)
        result.append(entry.value);
    return result;
}

// JSON form of a raw-value enumeration: the raw text as a JSON string.
template<typename Enum>
QJsonValue toJson(Enum value)
{
    return QJsonValue(toRaw(value));
}

// Reads the JSON form back; anything but a string holding one of the raw texts
// is a DecodingError.
template<typename Enum>
Enum fromJson(const QJsonValue &value)
{
    if (!value.isString())
        throw DecodingError(QString(), QStringLiteral("not a string"));
    const std::optional<Enum> parsed = fromRaw<Enum>(value.toString());
    if (!parsed)
        throw DecodingError(QString(), QStringLiteral("unknown value \"%1\"").arg(value.toString()));
    return *parsed;
}

} // namespace RawValue
