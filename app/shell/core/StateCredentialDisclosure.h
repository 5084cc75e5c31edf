#pragma once

#include "secrets/CredentialStorageDisclosure.h"

#include <QObject>

#include <memory>

class AppState;

// The first-run storage question of one account state: the disclosure the
// disclosure view drives, answered by the state's credential group. When the
// question is answered the state's requiresCredentialStorageDisclosure turns
// false, which is what the window waits for. Main thread only.
class StateCredentialDisclosure : public QObject, private CredentialStorageDisclosure::Host
{
    Q_OBJECT
public:
    explicit StateCredentialDisclosure(AppState &state, QObject *parent = nullptr);
    ~StateCredentialDisclosure() override;

    CredentialStorageDisclosure &disclosure() { return *m_disclosure; }

private:
    CredentialStorageMode credentialStorageMode() const override;
    QFuture<bool> changeCredentialStorageMode(CredentialStorageMode mode, bool withoutReadingKeychain) override;
    void retryKeychainPassword() override;
    std::optional<QString> failedStatusText() const override;

    AppState &m_state;
    std::unique_ptr<CredentialStorageDisclosure> m_disclosure;
};
