#pragma once

#include "accounts/MailAccountRegistry.h"
#include "secrets/SecretServiceBackend.h"

#include "QtPrinters.h"
#include "RegistrationClientIDs.h"
#include "TempDir.h"

#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <memory>
#include <mutex>
#include <ostream>

inline void PrintTo(const QUuid &id, std::ostream *out)
{
    *out << id.toString(QUuid::WithoutBraces).toStdString();
}

inline void PrintTo(const MailAccountProfile &profile, std::ostream *out)
{
    *out << QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const MailAccountRegistryError &error, std::ostream *out)
{
    *out << error.what();
}

// Preference suites in a test folder that can be told to refuse opening a
// suite or to report that a write did not reach the disk.
class ControllableSuites final : public PreferenceSuites
{
public:
    using PreferenceSuites::PreferenceSuites;

    std::optional<UserDefaults> open(const QString &suiteName) override
    {
        if (refusedSuites.contains(suiteName) || (!refusedPrefix.isEmpty() && suiteName.startsWith(refusedPrefix)))
            return std::nullopt;
        return PreferenceSuites::open(suiteName);
    }

    bool synchronize(const UserDefaults &defaults) override
    {
        if (failSynchronize)
            return false;
        return PreferenceSuites::synchronize(defaults);
    }

    QSet<QString> refusedSuites;
    QString refusedPrefix;
    bool failSynchronize = false;
};

// A keyring in memory whose calls can be made to fail: tests of a store that
// refuses need a failure the real Secret Service does not give on demand.
class InMemorySecretService final : public SecretServiceBackend
{
public:
    Lookup lookup(const QString &service, const QString &account) override;
    Status store(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;
    Search search(const QString &service) override;

    // Accounts whose removal fails.
    void failRemovals(const QSet<QString> &accounts);
    // Every stored account, under any service.
    QSet<QString> accounts() const;

private:
    mutable std::mutex m_mutex;
    QMap<std::pair<QString, QString>, QByteArray> m_items;
    QSet<QString> m_failingRemovals;
};

// A registry over files in a fresh test folder: its preferences, the data
// folder with "QuorvexMail" inside and a temporary folder. Several registries
// can be built on the same files, as successive launches would.
class RegistryTest : public TempDirTest
{
protected:
    void SetUp() override;

    MailAccountRegistry::Configuration configuration(
        std::optional<QList<UserDefaults>> legacyDefaults = QList<UserDefaults>{}) const;
    std::unique_ptr<MailAccountRegistry> makeRegistry(
        std::optional<QList<UserDefaults>> legacyDefaults = QList<UserDefaults>{}) const;
    // A registry bootstrapped in normal mode.
    std::unique_ptr<MailAccountRegistry> openRegistry() const;

    // The registry's preferences, as a new handle.
    UserDefaults registryDefaults() const;
    QString applicationSupportRoot() const { return path(QStringLiteral("Data/QuorvexMail")); }

    // Writes a saved account list as raw JSON bytes.
    void storeRecord(const QByteArray &json) const;
    void storeRecord(const PersistedRegistry &record) const;

    std::shared_ptr<ControllableSuites> suites;
};

// A saved Exchange profile with an isolated folder.
MailAccountProfile exchangeProfile(const QString &username, QUuid id = QUuid::createUuid());
// A saved Microsoft 365 profile.
MailAccountProfile graphProfile(const QString &username, const std::optional<QString> &clientID,
                                QUuid id = QUuid::createUuid());

// The mode bits of a file-system item (permissions only).
int permissionBits(const QString &path);

// Runs `call` and returns the registry error it throws; fails the test when it
// throws nothing or something else.
template<typename Call>
MailAccountRegistryError registryErrorOf(Call &&call)
{
    try {
        call();
    } catch (const MailAccountRegistryError &error) {
        return error;
    }
    ADD_FAILURE() << "expected a MailAccountRegistryError";
    return MailAccountRegistryError::notBootstrapped();
}
