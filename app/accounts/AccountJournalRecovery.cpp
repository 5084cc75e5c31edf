#include "accounts/AccountJournalRecovery.h"

#include "accounts/AccountsLogging.h"
#include "accounts/GraphClientIDs.h"
#include "accounts/MailAccountRegistry.h"
#include "accounts/SecretLocation.h"
#include "domain/Localized.h"
#include "secrets/CredentialStorage.h"

namespace AccountJournalRecovery {

namespace {

Failure journalFailure(const QString &englishTemplate, const MailAccountRegistryError &error)
{
    return Failure{Failure::Cause::journal, localizedFormat(englishTemplate, {error.localizedDescription()}),
                   std::nullopt};
}

Failure secretStoreFailure(const QString &englishTemplate, CredentialStorageMode mode)
{
    return Failure{Failure::Cause::secretStore, localizedFormat(englishTemplate, {secretLocationPhrase(mode)}), mode};
}

} // namespace

SecretDeletion deletionThrough(CredentialStorage &storage)
{
    return [&storage](const QString &account, CredentialStorageMode mode) {
        return storage.deletePassword(account, mode);
    };
}

std::optional<Failure> recoverInterruptedAccountCredentialCreations(MailAccountRegistry &registry,
                                                                    const SecretDeletion &deleteSecret)
{
    QList<AccountCredentialCreationJournal> entries;
    try {
        entries = registry.accountCredentialCreationJournals();
    } catch (const MailAccountRegistryError &error) {
        return journalFailure(QStringLiteral("An interrupted account setup could not be recovered: %@"), error);
    }
    for (const AccountCredentialCreationJournal &entry : std::as_const(entries)) {
        if (registry.accountCredentialCreationWasCommitted(entry)) {
            qCInfo(lcAccounts) << "interrupted setup of" << entry.profileID << "was committed; its secret stays";
        } else if (!deleteSecret(entry.credentialAccount, entry.storageMode)) {
            qCWarning(lcAccounts) << "the uncommitted secret of" << entry.profileID << "could not be removed";
            return secretStoreFailure(
                QStringLiteral("An interrupted account setup could not remove its uncommitted credential from %@."),
                entry.storageMode);
        } else {
            qCInfo(lcAccounts) << "removed the uncommitted secret of" << entry.profileID;
        }
        try {
            registry.clearAccountCredentialCreation(entry.profileID);
        } catch (const MailAccountRegistryError &error) {
            // The entry is handled again at the next start: deleting an absent
            // secret or keeping a committed one is harmless.
            qCWarning(lcAccounts) << "a handled setup entry could not be cleared:" << error.localizedDescription();
        }
    }
    return std::nullopt;
}

std::optional<Failure> recoverInterruptedGraphRegistrationTransition(MailAccountRegistry &registry,
                                                                     const QUuid &profileID,
                                                                     CredentialStorageMode storageMode,
                                                                     const SecretDeletion &deleteSecret)
{
    const QString unrecoverable = QStringLiteral("An interrupted Microsoft registration change could not be recovered: %@");
    try {
        const std::optional<GraphRegistrationTransitionJournal> entry = registry.graphRegistrationTransition(profileID);
        if (!entry)
            return std::nullopt;
        const std::optional<GraphRegistrationRecoveryPlan> plan = registry.graphRegistrationRecoveryPlan(profileID);
        if (!plan)
            return std::nullopt;

        QStringList accounts;
        switch (*plan) {
        case GraphRegistrationRecoveryPlan::mismatch:
            qCWarning(lcAccounts) << "the Microsoft registration of" << profileID << "matches neither side of its journal";
            return Failure{Failure::Cause::registrationMismatch,
                           localized(QStringLiteral("The saved Microsoft registration does not match its recovery "
                                                    "journal; no sign-in was deleted.")),
                           std::nullopt};
        case GraphRegistrationRecoveryPlan::discardStaged:
            accounts = {GraphClientIDs::refreshTokenAccount(profileID, entry->stagedClientID)};
            break;
        case GraphRegistrationRecoveryPlan::discardPrevious:
            accounts = {GraphClientIDs::legacyRefreshTokenAccount(profileID),
                        GraphClientIDs::refreshTokenAccount(profileID, entry->previousClientID)};
            break;
        }
        for (const QString &account : std::as_const(accounts)) {
            if (!deleteSecret(account, storageMode))
                return secretStoreFailure(QStringLiteral("An interrupted Microsoft registration change could not be "
                                                         "recovered because a credential could not be removed from %@."),
                                          storageMode);
        }
        registry.clearGraphRegistrationTransition(profileID);
        qCInfo(lcAccounts) << "finished the interrupted Microsoft registration change of" << profileID;
        return std::nullopt;
    } catch (const MailAccountRegistryError &error) {
        return journalFailure(unrecoverable, error);
    }
}

} // namespace AccountJournalRecovery
