#include "domain/Localized.h"

#include <mutex>

namespace {

std::mutex &tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, QString> &table()
{
    static QHash<QString, QString> translations;
    return translations;
}

} // namespace

void StringTable::install(const QHash<QString, QString> &translations)
{
    std::lock_guard lock(tableMutex());
    table() = translations;
}

QString StringTable::lookup(const QString &english)
{
    std::lock_guard lock(tableMutex());
    const auto found = table().constFind(english);
    return found == table().constEnd() ? english : *found;
}

QString localizedFormat(const QString &englishTemplate, const QStringList &arguments)
{
    const QString pattern = StringTable::lookup(englishTemplate);
    QString result;
    result.reserve(pattern.size());
    qsizetype next = 0;
    qsizetype position = 0;
    while (position < pattern.size()) {
        const qsizetype marker = pattern.indexOf(QStringLiteral("%@"), position);
        if (marker < 0 || next >= arguments.size()) {
            result += pattern.mid(position);
            break;
        }
        result += pattern.mid(position, marker - position);
        result += arguments.at(next++);
        position = marker + 2;
    }
    return result;
}
