#pragma once

#include "domain/Hashing.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstddef>

// One subscribed calendar feed. The list of feeds is kept as a JSON array of
// these objects in the credential storage.
struct CalendarFeed
{
    QUuid id;
    QString name; // shown as the feed name of its events
    QString url;  // as entered

    bool operator==(const CalendarFeed &) const = default;

    // {"id": standard UUID text, "name": …, "url": …}. Reading requires all
    // three keys as texts and "id" as a UUID; there are no defaults. Throws
    // DecodingError.
    QJsonObject toJson() const;
    static CalendarFeed fromJson(const QJsonObject &object);

    // A list of feeds as one array; any bad element fails the whole list.
    static QJsonArray toJsonArray(const QList<CalendarFeed> &feeds);
    static QList<CalendarFeed> fromJsonArray(const QJsonArray &array);
};

inline size_t qHash(const CalendarFeed &feed, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, feed.id, feed.name, feed.url);
}
