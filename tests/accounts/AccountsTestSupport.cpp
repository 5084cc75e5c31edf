#include "AccountsTestSupport.h"

#include "store/PosixFile.h"

#include <sys/stat.h>

SecretServiceBackend::Lookup InMemorySecretService::lookup(const QString &service, const QString &account)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_items.constFind({service, account});
    if (found == m_items.constEnd())
        return Lookup{Status::notFound(), {}};
    return Lookup{Status::success(), *found};
}

SecretServiceBackend::Status InMemorySecretService::store(const QString &service, const QString &account,
                                                          const QByteArray &data)
{
    std::lock_guard lock(m_mutex);
    m_items.insert({service, account}, data);
    return Status::success();
}

SecretServiceBackend::Status InMemorySecretService::remove(const QString &service, const QString &account)
{
    std::lock_guard lock(m_mutex);
    if (m_failingRemovals.contains(account))
        return Status::failed(9);
    m_items.remove({service, account});
    return Status::success();
}

SecretServiceBackend::Search InMemorySecretService::search(const QString &service)
{
    std::lock_guard lock(m_mutex);
    Search result{Status::success(), {}};
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        if (it.key().first == service)
            result.items.append(Item{it.key().second, it.value()});
    }
    if (result.items.isEmpty())
        result.status = Status::notFound();
    return result;
}

void InMemorySecretService::failRemovals(const QSet<QString> &accounts)
{
    std::lock_guard lock(m_mutex);
    m_failingRemovals = accounts;
}

QSet<QString> InMemorySecretService::accounts() const
{
    std::lock_guard lock(m_mutex);
    QSet<QString> result;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        result.insert(it.key().second);
    return result;
}

void RegistryTest::SetUp()
{
    TempDirTest::SetUp();
    suites = std::make_shared<ControllableSuites>(path(QStringLiteral("Preferences")));
}

MailAccountRegistry::Configuration RegistryTest::configuration(std::optional<QList<UserDefaults>> legacyDefaults) const
{
    return MailAccountRegistry::Configuration{
        registryDefaults(),
        std::move(legacyDefaults),
        suites,
        path(QStringLiteral("Data")),
        path(QStringLiteral("tmp")),
        QStringLiteral("test.registry.account"),
    };
}

std::unique_ptr<MailAccountRegistry> RegistryTest::makeRegistry(std::optional<QList<UserDefaults>> legacyDefaults) const
{
    return std::make_unique<MailAccountRegistry>(configuration(std::move(legacyDefaults)));
}

std::unique_ptr<MailAccountRegistry> RegistryTest::openRegistry() const
{
    auto registry = makeRegistry();
    registry->bootstrap(false);
    return registry;
}

UserDefaults RegistryTest::registryDefaults() const
{
    return UserDefaults::atPath(suites->filePath(QStringLiteral("registry")));
}

void RegistryTest::storeRecord(const QByteArray &json) const
{
    registryDefaults().setData(MailAccountRegistry::registryKey, json);
}

void RegistryTest::storeRecord(const PersistedRegistry &record) const
{
    storeRecord(record.toJsonBytes());
}

MailAccountProfile exchangeProfile(const QString &username, QUuid id)
{
    MailAccountProfile profile;
    profile.id = id;
    profile.username = username;
    profile.serverURL = QStringLiteral("https://mail.example.org/EWS/Exchange.asmx");
    profile.exchangeVersion = QStringLiteral("Exchange2013_SP1");
    profile.authMode = QStringLiteral("Basic");
    profile.storageLayout = MailAccountStorageLayout::isolated;
    return profile;
}

MailAccountProfile graphProfile(const QString &username, const std::optional<QString> &clientID, QUuid id)
{
    MailAccountProfile profile = exchangeProfile(username, id);
    profile.serverURL.clear();
    profile.authMode = QStringLiteral("Automatic");
    profile.transport = MailTransportKind::graph;
    profile.graphClientID = clientID;
    return profile;
}

int permissionBits(const QString &path)
{
    struct stat status{};
    if (::stat(PosixFile::nativePath(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}
