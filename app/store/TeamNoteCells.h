#pragma once

#include "store/RowCells.h"

#include <QString>

// Cell and size rules shared by the shared notepad operations.
namespace TeamNoteCells {

// The notepad tables count a flag as set only when it holds exactly 1, as
// an integer or as a real (a stray 1.5 is not a flag).
inline bool isExactlyOne(const SQLValue &value)
{
    if (value.kind() == SQLValue::Kind::integer)
        return value.intValue() == 1;
    if (value.kind() == SQLValue::Kind::real)
        return value.realValue() == 1.0;
    return false;
}

inline bool flag(const RowCells::Row &row, const char *column)
{
    return isExactlyOne(RowCells::cell(row, column));
}

// Non-empty and at most `maxBytes` UTF-8 bytes.
inline bool fits(const QString &value, qsizetype maxBytes)
{
    return !value.isEmpty() && value.toUtf8().size() <= maxBytes;
}

} // namespace TeamNoteCells
