#pragma once

#include <QSet>
#include <QStringList>

#include <algorithm>

// A set's members in one stable order, so that what is built from them (a
// query, a stored list) is the same on every run.
inline QStringList sortedStrings(const QSet<QString> &values)
{
    QStringList sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
