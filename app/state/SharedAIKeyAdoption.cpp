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

bool SharedAIKeyAdoption::persistSharedAIKeyChange(const QString &key, UserDefaults sharedDefaults,
                                                   const KeyChangeOperations &operations)
{
    if (key.isEmpty()) {
        sharedDefaults.setBoolean(migrationFinalizedKey, true);
        if (!operations.synchronize(sharedDefaults))
            return false;
        return operations.deleteSecret(sharedKeyAccount);
    }
    if (!operations.writeSecret(key, sharedKeyAccount))
        return false;
    sharedDefaults.setBoolean(migrationFinalizedKey, true);
    // The key is saved either way; a marker lost here only means the next
    // re-read looks at the earlier places once more and finds the shared key.
    operations.synchronize(sharedDefaults);
    return true;
}
