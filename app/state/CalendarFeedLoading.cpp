#include "state/CalendarFeedLoading.h"

#include "accounts/MailAccountProfile.h"
#include "secrets/CredentialStorage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

std::optional<QList<CalendarFeed>> decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    try {
        return CalendarFeed::fromJsonArray(document.array());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

QString CalendarFeedLoading::feedsAccount(const QUuid &profileID)
{
    return QStringLiteral("google-calendar-ics-feeds:") + MailAccountNames::lowerCaseID(profileID);
}

QString CalendarFeedLoading::encode(const QList<CalendarFeed> &feeds)
{
    return QString::fromUtf8(QJsonDocument(CalendarFeed::toJsonArray(feeds)).toJson(QJsonDocument::Compact));
}

CalendarFeedLoading::Result CalendarFeedLoading::load(CredentialStorage &storage, CredentialStorageMode mode,
                                                      const QUuid &profileID, bool migrateLegacy,
                                                      UserDefaults defaults)
{
    const Result unavailable{{}, true};
    const QString account = feedsAccount(profileID);
    const bool adoptionPending = migrateLegacy && defaults.boolean(legacyAdoptedKey) != true;
    // The move is over: the legacy items are debris, deletion failures are ignored.
    const auto finishAdoption = [&] {
        defaults.setBoolean(legacyAdoptedKey, true);
        storage.deletePassword(legacyFeedsAccount, mode);
        storage.deletePassword(legacyAddressAccount, mode);
    };

    const SecretReadOutcome current = storage.readPassword(account, mode);
    if (current.kind == SecretReadOutcome::Kind::unavailable)
        return unavailable;
    if (current.isFound()) {
        const std::optional<QList<CalendarFeed>> feeds = decode(current.text);
        if (!feeds)
            return unavailable;
        if (adoptionPending)
            finishAdoption();
        return {*feeds, false};
    }
    if (!adoptionPending)
        return {};

    const SecretReadOutcome legacyList = storage.readPassword(legacyFeedsAccount, mode);
    if (legacyList.kind == SecretReadOutcome::Kind::unavailable)
        return unavailable;
    if (legacyList.isFound()) {
        const std::optional<QList<CalendarFeed>> feeds = decode(legacyList.text);
        if (!feeds || !storage.setPassword(legacyList.text, account, mode))
            return unavailable;
        finishAdoption();
        return {*feeds, false};
    }

    const SecretReadOutcome legacyAddress = storage.readPassword(legacyAddressAccount, mode);
    if (legacyAddress.kind == SecretReadOutcome::Kind::unavailable)
        return unavailable;
    if (legacyAddress.isFound() && !legacyAddress.text.trimmed().isEmpty()) {
        const QList<CalendarFeed> feeds{CalendarFeed{QUuid::createUuid(), QStringLiteral("Google"), legacyAddress.text}};
        if (!storage.setPassword(encode(feeds), account, mode))
            return unavailable;
        finishAdoption();
        return {feeds, false};
    }
    finishAdoption();
    return {};
}
