#pragma once

#include "domain/CalendarFeed.h"
#include "platform/UserDefaults.h"

#include <QList>
#include <QString>
#include <QUuid>

class CredentialStorage;
enum class CredentialStorageMode;

// Reading the account's list of subscribed calendar feeds from the secret
// store, and moving the feed settings of the single-account layout to the
// account once. Blocking (secret-store calls): at construction, or on the
// state's secret worker.
namespace CalendarFeedLoading {

// The account's item: "google-calendar-ics-feeds:" and the lower-case id.
QString feedsAccount(const QUuid &profileID);

// Items of the single-account layout: a JSON list of feeds, and before that
// the address of one feed as plain text.
inline const QString legacyFeedsAccount = QStringLiteral("google-calendar-ics-feeds");
inline const QString legacyAddressAccount = QStringLiteral("google-calendar-ics-url");
// Account defaults: the legacy items were taken over or found empty.
inline const QString legacyAdoptedKey = QStringLiteral("legacyCalendarSecretsAdopted.v1");

struct Result
{
    QList<CalendarFeed> feeds;
    // The list could not be read, decoded or moved: the caller keeps what it
    // holds and reports the store as unavailable. `feeds` is empty then.
    bool unavailable = false;
};

// A list that cannot be read is never taken for an empty one, and a failure
// leaves the account's item, the legacy items and the marker untouched.
Result load(CredentialStorage &storage, CredentialStorageMode mode, const QUuid &profileID, bool migrateLegacy,
            UserDefaults defaults);

// The stored text of a list: a JSON array of feeds.
QString encode(const QList<CalendarFeed> &feeds);

} // namespace CalendarFeedLoading
