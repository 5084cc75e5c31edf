#include "state/SharedAIKeyAdoption.h"

#include "accounts/MailAccountProfile.h"

#include <QStringList>

QStringList SharedAIKeyAdoption::earlierAccounts(const QUuid &profileID, bool legacyLayout)
{
    QStringList accounts{QStringLiteral("ai-api-key:") + MailAccountNames::lowerCaseID(profileID)};
    if (legacyLayout)
        accounts.append(QStringLiteral("ai-api-key"));
    return accounts;
}

SharedAIKeyAdoption::Result SharedAIKeyAdoption::adopt(const QUuid &profileID, bool legacyLayout, bool markerSet,
                                                       const Operations &operations)
{
    const SecretReadOutcome shared = operations.readShared(sharedKeyAccount);
    if (shared.kind == SecretReadOutcome::Kind::found)
        return {shared, true};
    if (shared.kind == SecretReadOutcome::Kind::unavailable || markerSet)
        return {shared, false};

    bool sawUnavailable = false;
    for (const QString &account : earlierAccounts(profileID, legacyLayout)) {
        const SecretReadOutcome earlier = operations.readEarlier(account);
        if (earlier.kind == SecretReadOutcome::Kind::unavailable) {
            sawUnavailable = true;
            continue;
        }
        if (earlier.kind == SecretReadOutcome::Kind::missing)
            continue;
        // An earlier key is used only once it is stored under the shared
        // item; until then it counts as unreadable.
        if (!operations.writeShared(earlier.text, sharedKeyAccount))
            return {SecretReadOutcome::unavailable(), false};
        return {earlier, true};
    }
    return {sawUnavailable ? SecretReadOutcome::unavailable() : SecretReadOutcome::missing(), false};
}
