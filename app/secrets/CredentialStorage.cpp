#include "secrets/CredentialStorage.h"

#include "secrets/SecretsLogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

const QString CredentialStorage::modeKey = QStringLiteral("credentialStorageMode");
const QString CredentialStorage::disclosureVersionKey = QStringLiteral("credentialStorageDisclosureVersion");

CredentialStorage::CredentialStorage(Configuration configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
{
    // One worker: asynchronous calls run one at a time, in call order.
    m_worker.setMaxThreadCount(1);
}

CredentialStorage::~CredentialStorage()
{
    m_worker.waitForDone();
}

std::optional<QString> CredentialStorage::testProfileRoot()
{
    const QString root = qEnvironmentVariable("QUORVEX_TEST_PROFILE_ROOT");
    if (root.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

QString CredentialStorage::testProfileSuiteName(const QString &root)
{
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("de.quorvex.mail.test.") + QString::fromLatin1(digest.left(16));
}

CredentialStorage::Configuration CredentialStorage::liveConfiguration()
{
    if (const auto root = testProfileRoot()) {
        return Configuration{
            UserDefaults(testProfileSuiteName(*root)),
            DiskSecretVault::atPath(*root + QStringLiteral("/Application Support/QuorvexMail/Secrets/secrets-v1.json")),
            Keychain::live()};
    }
    return Configuration{UserDefaults::standard(), DiskSecretVault::live(), Keychain::live()};
}

CredentialStorage &CredentialStorage::shared()
{
    // Kept for the life of the process: holders may call it until exit.
    static CredentialStorage *instance = [] {
        auto *storage = new CredentialStorage(liveConfiguration());
        if (QCoreApplication *application = QCoreApplication::instance())
            storage->moveToThread(application->thread());
        return storage;
    }();
    return *instance;
}

void CredentialStorage::setCurrentMode(CredentialStorageMode mode)
{
    const int previous = m_currentMode.exchange(static_cast<int>(mode));
    if (previous == static_cast<int>(mode))
        return;
    // Queued, so that no observer runs while a change still holds the lock;
    // it announces the mode current at delivery, so a late one is never stale.
    QMetaObject::invokeMethod(
        this, [this] { emit currentModeChanged(static_cast<CredentialStorageMode>(m_currentMode.load())); },
        Qt::QueuedConnection);
}

void CredentialStorage::commitMode(CredentialStorageMode mode)
{
    // The preferences file is replaced at once on every write.
    m_configuration.preferences.setString(modeKey, toRaw(mode));
    setCurrentMode(mode);
}

CredentialStorageMode CredentialStorage::resolveMode()
{
    const auto recorded = m_configuration.preferences.string(modeKey);
    const auto mode = recorded ? fromRaw<CredentialStorageMode>(*recorded) : std::nullopt;
    if (mode == CredentialStorageMode::appData) {
        setCurrentMode(CredentialStorageMode::appData);
        return CredentialStorageMode::appData;
    }
    if (mode == CredentialStorageMode::keychain) {
        try {
            m_configuration.vault.cleanupStagedFiles();
        } catch (const std::exception &error) {
            qCInfo(lcSecrets) << "staged vault files not removed:" << describeSecretStoreFailure(error);
        }
        setCurrentMode(CredentialStorageMode::keychain);
        return CredentialStorageMode::keychain;
    }
    const CredentialStorageMode resolved =
        m_configuration.vault.exists() ? CredentialStorageMode::appData : CredentialStorageMode::keychain;
    commitMode(resolved);
    return resolved;
}

CredentialStorageMode CredentialStorage::mode(bool isDemo)
{
    if (isDemo)
        return CredentialStorageMode::keychain;
    std::unique_lock lock(m_transition);
    return resolveMode();
}

CredentialStorageMode CredentialStorage::currentMode()
{
    const int known = m_currentMode.load();
    if (known >= 0)
        return static_cast<CredentialStorageMode>(known);
    return mode(false);
}

SecretReadOutcome CredentialStorage::readPassword(const QString &account, CredentialStorageMode mode)
{
    if (mode == CredentialStorageMode::keychain)
        return m_configuration.keychain.readPassword(account);
    // An absent vault is not an empty store: the data-folder store is unusable.
    if (!m_configuration.vault.exists())
        return SecretReadOutcome::unavailable();
    return m_configuration.vault.readPassword(account);
}

bool CredentialStorage::setPassword(const QString &secret, const QString &account, CredentialStorageMode mode)
{
    if (mode == CredentialStorageMode::keychain)
        return m_configuration.keychain.setPassword(secret, account);
    // Only a change of mode creates the vault: one removed behind the
    // application's back is reported, not silently recreated.
    if (!m_configuration.vault.exists())
        return false;
    return m_configuration.vault.setPassword(secret, account);
}

bool CredentialStorage::deletePassword(const QString &account, CredentialStorageMode mode)
{
    if (mode == CredentialStorageMode::keychain)
        return m_configuration.keychain.deletePassword(account);
    if (!m_configuration.vault.exists())
        return false;
    return m_configuration.vault.deletePassword(account);
}

template<typename Function>
auto CredentialStorage::underCurrentMode(Function function)
{
    (void)currentMode(); // resolves once, before the shared lock is taken
    std::shared_lock lock(m_transition);
    return function(static_cast<CredentialStorageMode>(m_currentMode.load()));
}

SecretReadOutcome CredentialStorage::readPassword(const QString &account)
{
    return underCurrentMode([&](CredentialStorageMode mode) { return readPassword(account, mode); });
}

bool CredentialStorage::setPassword(const QString &secret, const QString &account)
{
    return underCurrentMode([&](CredentialStorageMode mode) { return setPassword(secret, account, mode); });
}

bool CredentialStorage::deletePassword(const QString &account)
{
    return underCurrentMode([&](CredentialStorageMode mode) { return deletePassword(account, mode); });
}

QFuture<SecretReadOutcome> CredentialStorage::readPasswordAsync(const QString &account)
{
    return QtConcurrent::run(&m_worker, [this, account] { return readPassword(account); });
}

QFuture<bool> CredentialStorage::setPasswordAsync(const QString &secret, const QString &account)
{
    return QtConcurrent::run(&m_worker, [this, secret, account] { return setPassword(secret, account); });
}

QFuture<bool> CredentialStorage::deletePasswordAsync(const QString &account)
{
    return QtConcurrent::run(&m_worker, [this, account] { return deletePassword(account); });
}

CredentialStorageMigrationOperations CredentialStorage::operations()
{
    CredentialStorageMigrationOperations operations;
    operations.readKeychain = [this] { return m_configuration.keychain.snapshot(); };
    operations.installKeychainPreservingExisting = [this](const SecretSnapshot &snapshot) {
        m_configuration.keychain.installPreservingExisting(snapshot);
    };
    operations.deleteKeychainItems = [this](const QSet<SecretItemID> &ids) {
        m_configuration.keychain.removeSnapshotItems(ids);
    };
    operations.readDisk = [this] { return m_configuration.vault.readSnapshot(); };
    operations.writeDisk = [this](const SecretSnapshot &snapshot) { m_configuration.vault.writeSnapshot(snapshot); };
    operations.deleteDisk = [this] { m_configuration.vault.deleteVault(); };
    operations.commitMode = [this](CredentialStorageMode mode) { commitMode(mode); };
    return operations;
}

CredentialStorageMigrationOperations CredentialStorageMigrationOperations::live()
{
    return CredentialStorage::shared().operations();
}

CredentialStorageModeChange::Result CredentialStorage::changeMode(const CredentialStorageModeChange::Request &request)
{
    (void)currentMode();
    // Lock order everywhere: mode, then keyring, then vault.
    std::unique_lock transition(m_transition);
    auto keychainLock = Keychain::lockStore();
    auto vaultLock = DiskSecretVault::lockStore();
    return CredentialStorageModeChange::run(request, static_cast<CredentialStorageMode>(m_currentMode.load()),
                                            operations(), [this] { return resolveMode(); });
}

QFuture<CredentialStorageModeChange::Result>
CredentialStorage::changeModeAsync(const CredentialStorageModeChange::Request &request)
{
    return QtConcurrent::run(&m_worker, [this, request] { return changeMode(request); });
}
