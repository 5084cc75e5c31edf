#pragma once

#include <QStringList>
#include <QStringView>

// Text order by Unicode code points, independent of the locale. QString's own
// comparison orders UTF-16 code units, which puts characters outside the Basic
// Multilingual Plane before U+E000…U+FFFF.
namespace TextOrder {

// Negative, zero or positive as `a` sorts before, equal to or after `b`.
int compareCodePoints(QStringView a, QStringView b);

inline bool codePointLess(QStringView a, QStringView b)
{
    return compareCodePoints(a, b) < 0;
}

void sortByCodePoints(QStringList &texts);

} // namespace TextOrder
