#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The variable parts of statements, built only from constant fragments so
// that every outside value stays a bound parameter.
namespace SqlLists {

// "?, ?, ?" with `count` placeholders.
QByteArray placeholders(qsizetype count);

// Consecutive chunks of at most `size` elements, in list order; the last one
// may be shorter. An empty list gives no chunk.
template<typename T>
QList<QList<T>> chunked(const QList<T> &list, qsizetype size)
{
    Q_ASSERT(size > 0);
    QList<QList<T>> chunks;
    for (qsizetype start = 0; start < list.size(); start += size)
        chunks.append(list.mid(start, size));
    return chunks;
}

// A JSON array of the texts, bound as one parameter and read back with
// json_each(?). Used for "not among these" conditions, which cannot be split
// into chunks, so that a list of any length stays one bound value.
QString jsonTextArray(const QStringList &texts);

} // namespace SqlLists
