#include "secrets/CredentialStorageMigration.h"

#include "domain/Localized.h"
#include "secrets/SecretsLogging.h"

#include <exception>

namespace {

QString descriptionOf(CredentialStorageMigrationError::Kind kind)
{
    switch (kind) {
    case CredentialStorageMigrationError::Kind::unchangedMode:
        return localized(QStringLiteral("The selected credential storage method is already active."));
    case CredentialStorageMigrationError::Kind::verificationFailed:
        return localized(QStringLiteral("The copied credential vault could not be verified."));
    case CredentialStorageMigrationError::Kind::rollbackFailed:
        return localized(
            QStringLiteral("The incomplete credential vault could not be removed. The system keyring remains selected."));
    }
    Q_UNREACHABLE();
}

} // namespace

CredentialStorageMigrationError::CredentialStorageMigrationError(Kind kind)
    : SecretStoreError(descriptionOf(kind))
    , m_kind(kind)
{
}

namespace CredentialStorageMigration {

void writeVerifiedDiskCopy(const SecretSnapshot &snapshot, const CredentialStorageMigrationOperations &operations)
{
    std::exception_ptr failure;
    try {
        operations.writeDisk(snapshot);
        if (!(operations.readDisk() == snapshot))
            throw MigrationError(MigrationError::Kind::verificationFailed);
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        operations.deleteDisk();
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "incomplete vault not removed:" << describeSecretStoreFailure(error);
        throw MigrationError(MigrationError::Kind::rollbackFailed);
    }
    std::rethrow_exception(failure);
}

Outcome migrate(CredentialStorageMode from, CredentialStorageMode to,
                const CredentialStorageMigrationOperations &operations)
{
    if (from == to)
        throw MigrationError(MigrationError::Kind::unchangedMode);

    Outcome outcome;
    if (to == CredentialStorageMode::keychain) {
        const SecretSnapshot snapshot = operations.readDisk();
        // Verifies the whole keyring afterwards; on failure the vault and the
        // recorded mode are untouched, so nothing is lost.
        operations.installKeychainPreservingExisting(snapshot);
        operations.commitMode(CredentialStorageMode::keychain);
        try {
            operations.deleteDisk();
        } catch (const std::exception &error) {
            qCWarning(lcSecrets) << "old vault not removed:" << describeSecretStoreFailure(error);
            outcome.diskCleanupFailed = true;
        }
        return outcome;
    }

    const SecretSnapshot snapshot = operations.readKeychain();
    writeVerifiedDiskCopy(snapshot, operations);
    operations.commitMode(CredentialStorageMode::appData);
    // Only what was copied is removed: items added since the snapshot stay.
    QSet<SecretItemID> copied;
    for (const auto &item : snapshot.items)
        copied.insert(item.first);
    try {
        operations.deleteKeychainItems(copied);
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "old keyring items not removed:" << describeSecretStoreFailure(error);
        outcome.keychainCleanupFailed = true;
    }
    return outcome;
}

} // namespace CredentialStorageMigration
