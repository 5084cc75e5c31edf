#include "secrets/CredentialStorageModeChange.h"

#include "domain/Localized.h"
#include "secrets/SecretsLogging.h"

namespace CredentialStorageModeChange {

namespace {

Status connected(const QString &english)
{
    return {Status::Kind::connected, localized(english)};
}

Status failed(const QString &english)
{
    return {Status::Kind::failed, localized(english)};
}

Status failedWith(const QString &englishTemplate, const std::exception &error)
{
    return {Status::Kind::failed, localizedFormat(englishTemplate, {describeSecretStoreFailure(error)})};
}

Result failure(const Status &status, const std::function<CredentialStorageMode()> &resolveMode)
{
    Result result;
    result.mode = resolveMode();
    result.status = status;
    return result;
}

Result directSetup(const Request &request, CredentialStorageMode currentMode,
                   const CredentialStorageMigrationOperations &operations,
                   const std::function<CredentialStorageMode()> &resolveMode)
{
    if (currentMode != CredentialStorageMode::keychain || request.target != CredentialStorageMode::appData) {
        Result result;
        result.mode = currentMode;
        result.status = failed(
            QStringLiteral("Direct setup is only available when choosing the Quorvex Lab data folder."));
        return result;
    }
    try {
        const SecretSnapshot snapshot = request.inMemorySnapshot ? request.inMemorySnapshot() : SecretSnapshot{};
        CredentialStorageMigration::writeVerifiedDiskCopy(snapshot, operations);
        operations.commitMode(CredentialStorageMode::appData);
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "direct vault setup failed:" << describeSecretStoreFailure(error);
        return failure(failedWith(QStringLiteral("Could not initialize secret storage: %@"), error), resolveMode);
    }
    Result result;
    result.changed = true;
    result.mode = CredentialStorageMode::appData;
    result.directSetup = true;
    // The keyring is neither read nor changed: its old items remain.
    result.status = connected(
        QStringLiteral("The Quorvex Lab data folder is ready. The system keyring was not accessed."));
    return result;
}

Status movedStatus(CredentialStorageMode target, const CredentialStorageMigration::Outcome &outcome)
{
    if (outcome.keychainCleanupFailed) {
        return failed(QStringLiteral("Secrets now use the Quorvex Lab data folder, but one or more old system "
                                     "keyring copies could not be removed."));
    }
    if (outcome.diskCleanupFailed) {
        return failed(QStringLiteral(
            "Secrets now use the system keyring, but the old unencrypted disk copy could not be removed."));
    }
    if (target == CredentialStorageMode::appData)
        return connected(QStringLiteral("Secrets moved to the Quorvex Lab data folder."));
    return connected(QStringLiteral("Secrets moved to the system keyring."));
}

} // namespace

Result run(const Request &request, CredentialStorageMode currentMode,
           const CredentialStorageMigrationOperations &operations,
           const std::function<CredentialStorageMode()> &resolveMode)
{
    Result unchanged;
    unchanged.mode = currentMode;
    if (request.isDemo || request.target == currentMode)
        return unchanged;

    if (request.withoutReadingKeychain)
        return directSetup(request, currentMode, operations, resolveMode);

    if (request.hasFailedSecretWrites) {
        unchanged.status = failed(QStringLiteral(
            "One or more secret edits have not been saved yet. Retry those edits before changing storage."));
        return unchanged;
    }

    CredentialStorageMigration::Outcome outcome;
    try {
        outcome = CredentialStorageMigration::migrate(currentMode, request.target, operations);
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "secret storage change failed:" << describeSecretStoreFailure(error);
        return failure(failedWith(QStringLiteral("Could not change secret storage: %@"), error), resolveMode);
    }
    Result result;
    result.changed = true;
    result.mode = request.target;
    result.status = movedStatus(request.target, outcome);
    return result;
}

} // namespace CredentialStorageModeChange
