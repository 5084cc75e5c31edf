#pragma once

#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMigration.h"
#include "secrets/CredentialStorageModeChange.h"
#include "secrets/CredentialStorageMode.h"
#include "secrets/DiskSecretVault.h"
#include "secrets/Keychain.h"
#include "secrets/SecretReadOutcome.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <optional>
#include <shared_mutex>

// The one way secrets are read, written and deleted, by account key, and the
// one place that knows which store is in force.
//
// Every holder of secrets (the state, the Graph token store, the Google
// connection) calls the operations without a mode: they read the current mode
// here, under a lock that a change of mode holds exclusively, so no secret is
// written to the store just left. The operations with an explicit mode serve
// the few callers that must address one store (a demo account, which always
// uses the keyring).
//
// The blocking operations may be called from any thread; the main thread uses
// the asynchronous forms, which run on one worker in call order.
class CredentialStorage : public QObject
{
    Q_OBJECT
public:
    struct Configuration
    {
        // Where "credentialStorageMode" and "credentialStorageDisclosureVersion" live.
        UserDefaults preferences;
        DiskSecretVault vault;
        Keychain keychain;
    };

    static const QString modeKey;
    static const QString disclosureVersionKey;

    explicit CredentialStorage(Configuration configuration, QObject *parent = nullptr);
    ~CredentialStorage() override;

    // The installation's storage: the standard preferences, the vault in the
    // data folder and the desktop keyring. Under a test profile the vault and
    // the two preference keys live with the profile instead, and the mode is
    // resolved by the ordinary rules, so the storage disclosure still asks
    // before anything is kept unencrypted.
    static CredentialStorage &shared();
    static Configuration liveConfiguration();
    // The folder named by QUORVEX_TEST_PROFILE_ROOT, standardised.
    static std::optional<QString> testProfileRoot();
    // "de.quorvex.mail.test." and the first 16 hex digits of the SHA-256 of
    // the profile folder's path.
    static QString testProfileSuiteName(const QString &root);

    // Resolves the recorded mode (each time a state is built). A demo account
    // always uses the keyring and changes nothing. Otherwise: a recorded
    // "appData" or "keychain" is kept (for the keyring, leftover staged vault
    // files are removed); with none, an existing vault file means appData,
    // else keychain, and that answer is recorded.
    CredentialStorageMode mode(bool isDemo);
    // Records the mode in force and makes it the current mode.
    void commitMode(CredentialStorageMode mode);
    // The mode in force for every holder of secrets.
    CredentialStorageMode currentMode();

    SecretReadOutcome readPassword(const QString &account, CredentialStorageMode mode);
    bool setPassword(const QString &secret, const QString &account, CredentialStorageMode mode);
    bool deletePassword(const QString &account, CredentialStorageMode mode);

    SecretReadOutcome readPassword(const QString &account);
    bool setPassword(const QString &secret, const QString &account);
    bool deletePassword(const QString &account);

    QFuture<SecretReadOutcome> readPasswordAsync(const QString &account);
    QFuture<bool> setPasswordAsync(const QString &secret, const QString &account);
    QFuture<bool> deletePasswordAsync(const QString &account);

    // Changes the mode: no holder reads or writes a secret meanwhile, and the
    // current mode changes with the recorded one.
    CredentialStorageModeChange::Result changeMode(const CredentialStorageModeChange::Request &request);
    QFuture<CredentialStorageModeChange::Result> changeModeAsync(const CredentialStorageModeChange::Request &request);

    const DiskSecretVault &diskVault() const { return m_configuration.vault; }
    const Keychain &keychain() const { return m_configuration.keychain; }
    UserDefaults preferences() const { return m_configuration.preferences; }

    // The migration's operations bound to this storage's stores.
    CredentialStorageMigrationOperations operations();

signals:
    // Queued to the storage's thread; currentMode() is already the new mode.
    void currentModeChanged(CredentialStorageMode mode);

private:
    CredentialStorageMode resolveMode();
    void setCurrentMode(CredentialStorageMode mode);
    template<typename Function>
    auto underCurrentMode(Function function);

    Configuration m_configuration;
    // Shared by every operation that uses the current mode, exclusive for a
    // resolution or change of the mode.
    std::shared_mutex m_transition;
    // -1 until the mode is first resolved, else the CredentialStorageMode.
    std::atomic<int> m_currentMode{-1};
    QThreadPool m_worker;
};
