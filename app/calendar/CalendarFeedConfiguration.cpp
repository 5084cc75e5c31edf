#include "calendar/CalendarFeedConfiguration.h"

#include <QHash>
#include <QUrl>

std::optional<QString> CalendarFeedConfiguration::normalizedAddress(const QString &entered)
{
    QUrl url(entered.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"webcal" || scheme == u"webcals")
        url.setScheme(QStringLiteral("https"));
    else if (scheme == u"http" || scheme == u"https")
        url.setScheme(scheme);
    else
        return std::nullopt;
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

QSet<QUuid> CalendarFeedConfiguration::unchangedAddressIDs(const QList<CalendarFeed> &old,
                                                           const QList<CalendarFeed> &current)
{
    QHash<QUuid, std::optional<QString>> oldAddresses;
    for (const CalendarFeed &feed : old)
        oldAddresses.insert(feed.id, normalizedAddress(feed.url));
    QSet<QUuid> unchanged;
    for (const CalendarFeed &feed : current) {
        const auto previous = oldAddresses.constFind(feed.id);
        if (previous == oldAddresses.constEnd() || !previous.value())
            continue;
        if (previous.value() == normalizedAddress(feed.url))
            unchanged.insert(feed.id);
    }
    return unchanged;
}
