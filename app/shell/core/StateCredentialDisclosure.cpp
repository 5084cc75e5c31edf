#include "shell/core/StateCredentialDisclosure.h"

#include "secrets/CredentialStorage.h"
#include "state/AppState.h"

StateCredentialDisclosure::StateCredentialDisclosure(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    CredentialStorage *storage = state.credentialStorage();
    const UserDefaults preferences = storage ? storage->preferences() : state.standardDefaults();
    CredentialStorageDisclosure::Host &host = *this;
    m_disclosure = std::make_unique<CredentialStorageDisclosure>(host, preferences,
                                                                 state.requiresCredentialStorageDisclosure());
    connect(m_disclosure.get(), &CredentialStorageDisclosure::requiredChanged, this, [this](bool required) {
        if (!required)
            m_state.requiresCredentialStorageDisclosure.set(false);
    });
}

StateCredentialDisclosure::~StateCredentialDisclosure() = default;

CredentialStorageMode StateCredentialDisclosure::credentialStorageMode() const
{
    return m_state.credentialStorageMode();
}

QFuture<bool> StateCredentialDisclosure::changeCredentialStorageMode(CredentialStorageMode mode,
                                                                     bool withoutReadingKeychain)
{
    return m_state.credentials().changeCredentialStorageMode(mode, withoutReadingKeychain);
}

void StateCredentialDisclosure::retryKeychainPassword()
{
    m_state.credentials().retryKeychainPassword(false);
}

std::optional<QString> StateCredentialDisclosure::failedStatusText() const
{
    const ConnectionStatus &status = m_state.accountConnection().status();
    if (status.kind() == ConnectionStatus::Kind::failed)
        return status.text();
    return std::nullopt;
}
