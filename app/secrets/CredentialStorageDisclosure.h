#pragma once

#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMode.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

// The first-run question of where all accounts keep their secrets, asked
// before anything is read from the keyring (each keyring read may prompt).
// The decision is recorded for the installation under
// "credentialStorageDisclosureVersion", so no later account asks again.
class CredentialStorageDisclosure : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 currentVersion = 1;

    // What the disclosure needs of the account's state.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual CredentialStorageMode credentialStorageMode() const = 0;
        // The state's change of storage mode; true when it now uses `mode`.
        virtual QFuture<bool> changeCredentialStorageMode(CredentialStorageMode mode, bool withoutReadingKeychain) = 0;
        // Reads the mailbox password and the optional secrets again from the
        // store in force.
        virtual void retryKeychainPassword() = 0;
        // The state's status sentence while it reports a failure.
        virtual std::optional<QString> failedStatusText() const = 0;
    };

    // Whether a state must show the disclosure before reading secrets: not for
    // a demo account, only while the keyring is in force, only for an account
    // with a user name, and only until the installation recorded a choice.
    static bool isRequired(bool isDemo, CredentialStorageMode mode, const QString &username,
                           const UserDefaults &preferences);

    CredentialStorageDisclosure(Host &host, UserDefaults preferences, bool required, QObject *parent = nullptr);

    bool requiresCredentialStorageDisclosure() const { return m_required; }
    // True while a chosen change of mode runs.
    bool isBusy() const { return m_busy; }
    std::optional<QString> failedStatusText() const { return m_host.failedStatusText(); }

    // The user's choice. Unless the chosen mode is already in force, the mode
    // is changed first; only when the state then uses the chosen mode is the
    // password read again, the choice recorded and the disclosure ended. A
    // failed change leaves the disclosure up with the failure in the status.
    void completeCredentialStorageDisclosure(CredentialStorageMode mode, bool withoutReadingKeychain);

signals:
    void requiredChanged(bool required);
    void busyChanged(bool busy);
    // The failure sentence may have changed.
    void statusChanged();

private:
    void finish(CredentialStorageMode mode);
    void setBusy(bool busy);

    Host &m_host;
    UserDefaults m_preferences;
    bool m_required;
    bool m_busy = false;
};
