#pragma once

#include "domain/CalendarFeed.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace CalendarFeedConfiguration {

// The address a feed is fetched from: trimmed, with the "webcal" and
// "webcals" schemes read as https. None unless it is then an http or https
// address with a host.
std::optional<QString> normalizedAddress(const QString &entered);

// The feeds present in both lists under the same identifier whose normalised
// addresses are equal; an address that cannot be normalised counts as changed.
// Their cached parses stay valid.
QSet<QUuid> unchangedAddressIDs(const QList<CalendarFeed> &old, const QList<CalendarFeed> &current);

} // namespace CalendarFeedConfiguration
