#pragma once

#include "secrets/KeychainSnapshotError.h"
#include "secrets/SecretReadOutcome.h"
#include "secrets/SecretServiceBackend.h"
#include "secrets/SecretSnapshot.h"

#include <QSet>

#include <memory>
#include <mutex>

// The keyring store: every secret is one item of the desktop's Secret Service,
// named by a service (one per naming generation) and the account key.
//
// Calls are synchronous and may block on D-Bus, so the main thread reaches
// them through CredentialStorage's worker. Every public operation holds one
// process-wide lock for the keyring store, so multi-call sequences (adoption
// on read, write then legacy removal, install, removal) never interleave.
class Keychain
{
public:
    using SnapshotError = KeychainSnapshotError;
    // The same three answers as any secret read.
    using PasswordReadOutcome = SecretReadOutcome;

    // The service of each naming generation.
    struct Services
    {
        QString current;
        QString legacy;
    };
    // "de.quorvex.mail.ews" and, for items of the earlier naming, "de.brenvo.ews".
    static Services applicationServices();

    explicit Keychain(std::shared_ptr<SecretServiceBackend> backend);
    Keychain(std::shared_ptr<SecretServiceBackend> backend, Services services);

    // The desktop's Secret Service under the application's service names.
    static Keychain live();

    const Services &services() const { return m_services; }
    QString service(SecretNamespace ns) const;

    // Password operations by account key, with the shared lookup and adoption
    // rules. They never throw.
    PasswordReadOutcome readPassword(const QString &account) const;
    bool setPassword(const QString &password, const QString &account) const;
    bool deletePassword(const QString &account) const;

    // The item of one service, without the lookup rules.
    bool setPassword(const QString &password, const QString &account, const QString &service) const;
    bool deletePassword(const QString &account, const QString &service) const;

    // Every item under both services. Throws SnapshotError.
    SecretSnapshot snapshot() const;
    // Adds and overwrites the given items, keeps every other item, then checks
    // that the keyring holds exactly the old items updated by the given ones.
    // Throws SnapshotError; items written before a failure stay written.
    void installPreservingExisting(const SecretSnapshot &snapshot) const;
    // Removes exactly these items, in canonical order. Throws SnapshotError.
    void removeSnapshotItems(const QSet<SecretItemID> &ids) const;

    static std::unique_lock<std::recursive_mutex> lockStore();

private:
    PasswordReadOutcome readItem(const QString &account, const QString &service) const;
    void upsert(const QByteArray &bytes, const SecretItemID &id) const;

    std::shared_ptr<SecretServiceBackend> m_backend;
    Services m_services;
};
