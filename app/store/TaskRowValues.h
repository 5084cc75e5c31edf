#pragma once

#include "domain/JsonDecoding.h"
#include "domain/RawValue.h"
#include "store/RowCells.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The decoding rules of task rows and the rows around them. A missing column
// counts like a value of the wrong kind; nothing here fails.
namespace TaskRowValues {

using Row = RowCells::Row;

// Seconds since 1970, as a real or an integer.
inline std::optional<QDateTime> date(const Row &row, const char *column)
{
    const std::optional<double> seconds = RowCells::real(row, column);
    if (!seconds)
        return std::nullopt;
    return Json::fromSecondsSince1970(*seconds);
}

// A real, or an integer converted; otherwise 0.
inline double number(const Row &row, const char *column)
{
    return RowCells::real(row, column).value_or(0.0);
}

// An integer, or a real truncated toward zero; otherwise none.
inline std::optional<qint64> integer(const Row &row, const char *column)
{
    return RowCells::cell(row, column).intValue();
}

// The raw text of an enumeration; an unknown or missing text gives `fallback`.
template<typename Enum>
Enum enumValue(const Row &row, const char *column, Enum fallback)
{
    const std::optional<QString> raw = RowCells::optionalText(row, column);
    if (!raw)
        return fallback;
    return fromRaw<Enum>(*raw).value_or(fallback);
}

inline double seconds(const QDateTime &time)
{
    return Json::secondsSince1970(time);
}

inline std::optional<double> optionalSeconds(const std::optional<QDateTime> &time)
{
    if (!time)
        return std::nullopt;
    return seconds(*time);
}

} // namespace TaskRowValues
