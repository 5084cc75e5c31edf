#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Text measures shared by the rules of shared project values. Lengths are
// user-perceived characters (grapheme clusters), as members see them in the
// editor, not UTF-16 units.
namespace TeamProjectText {

qsizetype characterCount(const QString &text);
// Empty once trimmed of white space and line breaks.
bool isBlank(const QString &text);
bool hasNul(const QString &text);

// Whether no two items share an id (exact text comparison).
template<typename Item>
bool hasDistinctIds(const QList<Item> &items)
{
    QSet<QString> seen;
    seen.reserve(items.size());
    for (const Item &item : items) {
        if (seen.contains(item.id))
            return false;
        seen.insert(item.id);
    }
    return true;
}

} // namespace TeamProjectText
