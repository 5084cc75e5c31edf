#pragma once

#include "domain/RawValue.h"
#include "platform/UserDefaults.h"
#include "state/ObservableProperty.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <optional>

// The stored forms of persisted state properties. Every persisted property
// writes itself from its change handler with one call here, so a value always
// has the same encoding whichever feature owns it:
//  - truth values, whole and real numbers and texts as themselves;
//  - an optional date as seconds since 1970, the integer 0 for none;
//  - an enumeration as its raw text;
//  - a list of texts in order, a set sorted ascending;
//  - a record as its compact JSON bytes (a data value);
//  - an optional record, or a collection whose empty state means "nothing is
//    set", removes the key (writeOrRemove).
namespace StatePersistence {

inline void write(UserDefaults &defaults, const QString &key, bool value) { defaults.setBoolean(key, value); }
inline void write(UserDefaults &defaults, const QString &key, int value) { defaults.setInteger(key, value); }
inline void write(UserDefaults &defaults, const QString &key, qint64 value) { defaults.setInteger(key, value); }
inline void write(UserDefaults &defaults, const QString &key, double value) { defaults.setNumber(key, value); }
inline void write(UserDefaults &defaults, const QString &key, const QString &value) { defaults.setString(key, value); }
inline void write(UserDefaults &defaults, const QString &key, const QStringList &value)
{
    defaults.setStringList(key, value);
}

inline void write(UserDefaults &defaults, const QString &key, const std::optional<QDateTime> &value)
{
    if (value && value->isValid())
        defaults.setNumber(key, static_cast<double>(value->toMSecsSinceEpoch()) / 1000.0);
    else
        defaults.setInteger(key, 0);
}

inline void write(UserDefaults &defaults, const QString &key, const QSet<QString> &value)
{
    QStringList sorted(value.begin(), value.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    defaults.setStringList(key, sorted);
}

inline void write(UserDefaults &defaults, const QString &key, const QSet<int> &value)
{
    QList<int> sorted(value.begin(), value.end());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (int number : sorted)
        array.append(number);
    defaults.set(key, array);
}

// Enumerations with a raw text.
template<typename Enum>
    requires std::is_enum_v<Enum>
void write(UserDefaults &defaults, const QString &key, Enum value)
{
    defaults.setString(key, toRaw(value));
}

// Records with toJson().
template<typename Record>
    requires requires(const Record &record) { { record.toJson() } -> std::convertible_to<QJsonObject>; }
void write(UserDefaults &defaults, const QString &key, const Record &value)
{
    defaults.setData(key, QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact));
}

template<typename Record>
void writeOrRemove(UserDefaults &defaults, const QString &key, const std::optional<Record> &value)
{
    if (value)
        write(defaults, key, *value);
    else
        defaults.remove(key);
}

// A date stored by write(): absent unless greater than 0.
inline std::optional<QDateTime> readDate(const UserDefaults &defaults, const QString &key)
{
    const std::optional<double> seconds = defaults.number(key);
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*seconds * 1000.0), Qt::UTC);
}

// An enumeration stored by its raw text; `fallback` when absent, of another
// type or unknown.
template<typename Enum>
Enum readEnum(const UserDefaults &defaults, const QString &key, Enum fallback)
{
    const std::optional<QString> raw = defaults.string(key);
    if (!raw)
        return fallback;
    return fromRaw<Enum>(*raw).value_or(fallback);
}

// A record stored by write(); absent when missing or undecodable.
template<typename Record>
std::optional<Record> readRecord(const UserDefaults &defaults, const QString &key)
{
    const std::optional<QByteArray> bytes = defaults.data(key);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return Record::fromJson(document.object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

inline QSet<QString> readStringSet(const UserDefaults &defaults, const QString &key)
{
    const QStringList list = defaults.stringList(key).value_or(QStringList{});
    return QSet<QString>(list.begin(), list.end());
}

// Makes `property` write itself to `defaults` under `key` after every write
// (equal values included, as the state's write rule asks).
template<typename T>
void persist(ObservableProperty<T> &property, UserDefaults defaults, QString key)
{
    property.setChangeHandler([&property, defaults, key](const T &) mutable {
        write(defaults, key, property.get());
    });
}

} // namespace StatePersistence
