#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The application's string table. User-visible texts are looked up with their
// English text as the key; the English text is also the fallback when the
// table has no translation.
namespace StringTable {

// Replaces the whole table (English text → translated text).
void install(const QHash<QString, QString> &translations);

QString lookup(const QString &english);

} // namespace StringTable

inline QString localized(const QString &english)
{
    return StringTable::lookup(english);
}

// Looks up a template such as "Possibly: %@" and fills each "%@" in turn with
// the next argument. Arguments are inserted verbatim, never re-scanned.
QString localizedFormat(const QString &englishTemplate, const QStringList &arguments);
