// Changing where the account's secrets are kept, and the first-run choice of
// it (CredentialState operations; see CredentialState.h).

#include "state/CredentialState.h"

#include "domain/ConnectionStatus.h"
#include "secrets/CredentialStorage.h"
#include "secrets/CredentialStorageDisclosure.h"
#include "secrets/CredentialStorageModeChange.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"

#include <QPromise>

#include <exception>

QFuture<bool> CredentialState::changeCredentialStorageMode(CredentialStorageMode target, bool withoutReadingKeychain,
                                                           const std::optional<QString> &setupPassword)
{
    CredentialStorage *storage = m_state.credentialStorage();
    if (!storage)
        return QtFuture::makeReadyFuture(false);

    CredentialStorageModeChange::Request request;
    request.target = target;
    request.withoutReadingKeychain = withoutReadingKeychain;
    request.isDemo = m_state.isDemo();
    request.hasFailedSecretWrites = !failedSecretWrites.isEmpty();
    // The snapshot is taken now, on the main thread, from what memory holds;
    // the change runs on the secret worker and only sees these values.
    std::optional<SecretSnapshot> snapshot;
    std::exception_ptr snapshotFailure;
    try {
        snapshot = inMemoryCredentialSnapshot(setupPassword);
    } catch (...) {
        snapshotFailure = std::current_exception();
    }
    request.inMemorySnapshot = [snapshot, snapshotFailure] {
        if (snapshotFailure)
            std::rethrow_exception(snapshotFailure);
        return *snapshot;
    };

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    runSecretWork<CredentialStorageModeChange::Result>(
        [storage, request] { return storage->changeMode(request); },
        [this, promise](const CredentialStorageModeChange::Result &result) {
            m_state.credentialStorageMode.set(result.mode);
            if (result.status) {
                const bool connected = result.status->kind == CredentialStorageModeChange::Status::Kind::connected;
                m_state.accountConnection().status.set(connected ? ConnectionStatus::connected(result.status->text)
                                                                 : ConnectionStatus::failed(result.status->text));
            }
            if (result.changed) {
                // The new store was just written, so nothing in force is
                // locked any more.
                credentialsLocked.set(false);
                if (result.directSetup) {
                    // The new vault holds exactly what memory held.
                    failedSecretWrites.clear();
                    optionalSecretsUnavailable.set(false);
                } else {
                    retryOptionalStoredSecrets();
                }
            }
            promise->addResult(result.changed);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> CredentialState::completeCredentialStorageDisclosure(CredentialStorageMode mode,
                                                                   bool withoutReadingKeychain)
{
    if (!m_state.requiresCredentialStorageDisclosure())
        return QtFuture::makeReadyFuture();
    const auto finish = [this, mode] {
        if (m_state.credentialStorageMode() != mode)
            return;
        retryKeychainPassword(false);
        if (CredentialStorage *storage = m_state.credentialStorage()) {
            UserDefaults preferences = storage->preferences();
            preferences.setInteger(CredentialStorage::disclosureVersionKey, CredentialStorageDisclosure::currentVersion);
            preferences.synchronize();
        }
        m_state.requiresCredentialStorageDisclosure.set(false);
    };
    if (m_state.credentialStorageMode() == mode) {
        finish();
        return QtFuture::makeReadyFuture();
    }
    // A failed change has reported why; the question stays pending.
    return changeCredentialStorageMode(mode, withoutReadingKeychain)
        .then(Continuation::host(), Continuation::guarded(this, [finish](bool changed) {
                  if (changed)
                      finish();
              }));
}
