#include "domain/CalendarFeed.h"

#include "domain/JsonDecoding.h"
#include "domain/UuidText.h"

namespace {

const QString kIdKey = QStringLiteral("id");
const QString kNameKey = QStringLiteral("name");
const QString kUrlKey = QStringLiteral("url");

} // namespace

QJsonObject CalendarFeed::toJson() const
{
    return QJsonObject{
        {kIdKey, UuidText::write(id)},
        {kNameKey, name},
        {kUrlKey, url},
    };
}

CalendarFeed CalendarFeed::fromJson(const QJsonObject &object)
{
    CalendarFeed feed;
    const QString idText = Json::requireString(object, kIdKey);
    const std::optional<QUuid> uuid = UuidText::read(idText);
    if (!uuid)
        throw DecodingError(kIdKey, QStringLiteral("not a UUID"));
    feed.id = *uuid;
    feed.name = Json::requireString(object, kNameKey);
    feed.url = Json::requireString(object, kUrlKey);
    return feed;
}

QJsonArray CalendarFeed::toJsonArray(const QList<CalendarFeed> &feeds)
{
    QJsonArray array;
    for (const CalendarFeed &feed : feeds)
        array.append(feed.toJson());
    return array;
}

QList<CalendarFeed> CalendarFeed::fromJsonArray(const QJsonArray &array)
{
    QList<CalendarFeed> feeds;
    feeds.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw DecodingError(QString(), QStringLiteral("feed is not an object"));
        feeds.append(fromJson(element.toObject()));
    }
    return feeds;
}
