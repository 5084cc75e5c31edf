#include "secrets/CredentialStorageDisclosure.h"

#include "platform/GuardedContinuation.h"
#include "secrets/CredentialStorage.h"

bool CredentialStorageDisclosure::isRequired(bool isDemo, CredentialStorageMode mode, const QString &username,
                                             const UserDefaults &preferences)
{
    if (isDemo || mode != CredentialStorageMode::keychain || username.isEmpty())
        return false;
    return preferences.integer(CredentialStorage::disclosureVersionKey).value_or(0) < currentVersion;
}

CredentialStorageDisclosure::CredentialStorageDisclosure(Host &host, UserDefaults preferences, bool required,
                                                         QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_preferences(std::move(preferences))
    , m_required(required)
{
}

void CredentialStorageDisclosure::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void CredentialStorageDisclosure::completeCredentialStorageDisclosure(CredentialStorageMode mode,
                                                                      bool withoutReadingKeychain)
{
    if (!m_required || m_busy)
        return;
    if (m_host.credentialStorageMode() == mode) {
        finish(mode);
        return;
    }
    setBusy(true);
    m_host.changeCredentialStorageMode(mode, withoutReadingKeychain)
        .then(Continuation::host(), Continuation::guarded(this,
              [this, mode](bool changed) {
                  setBusy(false);
                  if (changed)
                      finish(mode);
                  else
                      emit statusChanged();
              }))
        .onFailed(this, [this] {
            setBusy(false);
            emit statusChanged();
        });
}

void CredentialStorageDisclosure::finish(CredentialStorageMode mode)
{
    if (m_host.credentialStorageMode() != mode) {
        emit statusChanged();
        return;
    }
    m_host.retryKeychainPassword();
    m_preferences.setInteger(CredentialStorage::disclosureVersionKey, currentVersion);
    m_required = false;
    emit statusChanged();
    emit requiredChanged(false);
}
