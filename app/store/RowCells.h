#pragma once

#include "store/SQLValue.h"

#include <QHash>
#include <QLatin1String>
#include <QString>

#include <optional>

// Lenient readers of one result row: a missing column, NULL or a value of
// another kind gives the field's default, never an error.
namespace RowCells {

using Row = QHash<QString, SQLValue>;

inline SQLValue cell(const Row &row, const char *column)
{
    return row.value(QLatin1String(column));
}

inline std::optional<QString> optionalText(const Row &row, const char *column)
{
    return cell(row, column).textValue();
}

inline QString text(const Row &row, const char *column)
{
    return optionalText(row, column).value_or(QString());
}

// A real, or an integer widened to real.
inline std::optional<double> real(const Row &row, const char *column)
{
    return cell(row, column).realValue();
}

// An integer, or a real truncated toward zero; otherwise 0.
inline qint64 integer(const Row &row, const char *column)
{
    return cell(row, column).intValue().value_or(0);
}

inline bool flag(const Row &row, const char *column)
{
    return integer(row, column) != 0;
}

} // namespace RowCells
