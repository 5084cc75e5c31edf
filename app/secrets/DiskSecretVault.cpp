#include "secrets/DiskSecretVault.h"

#include "secrets/SecretLookup.h"
#include "secrets/SecretsLogging.h"
#include "secrets/VaultFileSystem.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace VaultFileSystem;

namespace {

std::recursive_mutex &vaultMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Any bit beyond owner read and owner write refuses the file.
constexpr mode_t kForbiddenFileBits = 07177;

// The path of a file URL; nothing when the URL is no absolute local path.
std::optional<QString> localPath(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

QUrl DiskSecretVault::defaultFileURL()
{
    static const QUrl url = QUrl::fromLocalFile(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/QuorvexMail/Secrets/secrets-v1.json"));
    return url;
}

const DiskSecretVault &DiskSecretVault::live()
{
    static const DiskSecretVault vault = atPath(defaultFileURL().toLocalFile());
    return vault;
}

DiskSecretVault DiskSecretVault::atPath(const QString &filePath)
{
    DiskSecretVault vault;
    vault.fileURL = QUrl::fromLocalFile(filePath);
    return vault;
}

std::unique_lock<std::recursive_mutex> DiskSecretVault::lockStore()
{
    return std::unique_lock(vaultMutex());
}

QByteArray DiskSecretVault::filePath() const
{
    const auto path = localPath(fileURL);
    if (!path || fileNameOf(*path).isEmpty())
        throw VaultError::invalidFileURL();
    return QFile::encodeName(*path);
}

bool DiskSecretVault::exists() const
{
    const auto path = localPath(fileURL);
    if (!path)
        return false;
    struct stat ignored{};
    return ::lstat(QFile::encodeName(*path).constData(), &ignored) == 0;
}

void DiskSecretVault::validateVaultStatus(const struct stat &status) const
{
    if (S_ISLNK(status.st_mode))
        throw VaultError::symbolicLink();
    if (!S_ISREG(status.st_mode))
        throw VaultError::nonRegularFile();
    if (status.st_uid != effectiveUser())
        throw VaultError::wrongOwner(effectiveUser(), status.st_uid);
    if ((status.st_mode & kForbiddenFileBits) != 0)
        throw VaultError::insecurePermissions(static_cast<quint16>(status.st_mode & 07777));
    if (status.st_size > maximumFileSize)
        throw VaultError::fileTooLarge(status.st_size);
}

QByteArray DiskSecretVault::validatedDirectory(bool createIfMissing) const
{
    const auto path = localPath(fileURL);
    if (!path || fileNameOf(*path).isEmpty())
        throw VaultError::invalidFileURL();
    const QString folderPath = folderOf(*path);
    if (folderPath == QLatin1String("/") || folderPath == *path)
        throw VaultError::invalidFileURL();
    const QByteArray folder = QFile::encodeName(folderPath);

    if (createIfMissing)
        createDirectories(folder, kFolderMode);

    const auto before = status(folder);
    if (!before)
        throw PosixError(ENOENT);
    checkDirectoryStatus(*before);

    FileDescriptor opened = openDirectory(folder);
    struct stat after{};
    if (::fstat(opened.get(), &after) != 0)
        throwErrno();
    // Checked again on the open folder: one swapped in after the lstat is caught.
    checkDirectoryStatus(after);
    if (::fchmod(opened.get(), kFolderMode) != 0)
        throwErrno();
    opened.close();
    return folder;
}

std::optional<QByteArray> DiskSecretVault::readFileData() const
{
    const QByteArray path = filePath();
    const auto before = status(path);
    if (!before)
        return std::nullopt;
    validateVaultStatus(*before);

    FileDescriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ELOOP)
            throw VaultError::symbolicLink();
        throwErrno();
    }
    struct stat opened{};
    if (::fstat(file.get(), &opened) != 0)
        throwErrno();
    validateVaultStatus(opened);
    if (opened.st_size < 0 || opened.st_size > maximumFileSize)
        throw VaultError::fileTooLarge(opened.st_size);

    QByteArray bytes(static_cast<qsizetype>(opened.st_size), Qt::Uninitialized);
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + offset, static_cast<size_t>(bytes.size() - offset));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        if (count == 0)
            throw VaultError::corrupt(); // the file ended early: someone is changing it
        offset += count;
    }

    struct stat afterRead{};
    if (::fstat(file.get(), &afterRead) != 0)
        throwErrno();
    if (afterRead.st_size != opened.st_size)
        throw VaultError::corrupt();
    file.close();
    return bytes;
}

std::optional<VaultEnvelope> DiskSecretVault::readEnvelope() const
{
    const auto bytes = readFileData();
    if (!bytes)
        return std::nullopt;
    VaultEnvelope envelope = VaultEnvelope::decode(*bytes);
    if (envelope.version != VaultEnvelope::currentVersion)
        throw VaultError::unsupportedVersion(envelope.version);
    if (envelope.entries.size() > maximumEntries)
        throw VaultError::tooManyEntries(envelope.entries.size());
    QSet<SecretItemID> seen;
    for (const VaultEntry &entry : std::as_const(envelope.entries)) {
        if (entry.id.account.isEmpty())
            throw VaultError::invalidAccount();
        if (seen.contains(entry.id))
            throw VaultError::duplicateEntry(entry.id);
        seen.insert(entry.id);
    }
    return envelope;
}

SecretSnapshot DiskSecretVault::readSnapshot() const
{
    auto lock = lockStore();
    const auto envelope = readEnvelope();
    if (!envelope)
        throw VaultError::missing();
    SecretSnapshot snapshot;
    for (const VaultEntry &entry : envelope->entries) {
        if (!snapshot.items.emplace(entry.id, entry.data).second)
            throw VaultError::duplicateEntry(entry.id);
    }
    cleanupStagedFiles();
    return snapshot;
}

void DiskSecretVault::validate(const SecretSnapshot &snapshot) const
{
    if (static_cast<qint64>(snapshot.items.size()) > maximumEntries)
        throw VaultError::tooManyEntries(static_cast<qint64>(snapshot.items.size()));
    for (const auto &item : snapshot.items) {
        if (item.first.account.isEmpty())
            throw VaultError::invalidAccount();
    }
}

void DiskSecretVault::writeSnapshot(const SecretSnapshot &snapshot) const
{
    auto lock = lockStore();
    validate(snapshot);
    // A vault that does not read correctly is never overwritten.
    const auto existing = readEnvelope();
    const QString vaultID = existing ? existing->vaultID : VaultEnvelope::newVaultID();
    const QByteArray bytes = VaultEnvelope::encode(vaultID, snapshot);
    if (bytes.size() > maximumFileSize)
        throw VaultError::fileTooLarge(bytes.size());
    writeAtomically(bytes);
}

void DiskSecretVault::writeAtomically(const QByteArray &bytes) const
{
    const QByteArray path = filePath();
    const QByteArray folder = validatedDirectory(true);
    cleanupStagedFiles(folder);

    const QString stagedName = QLatin1Char('.') + fileNameOf(localPath(fileURL).value_or(QString()))
                               + QLatin1Char('.')
                               + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                               + QStringLiteral(".tmp");
    const QByteArray staged = folder + '/' + QFile::encodeName(stagedName);

    FileDescriptor file(::open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (file.get() < 0)
        throwErrno();
    try {
        if (::fchmod(file.get(), kFileMode) != 0)
            throwErrno();
        writeAll(file.get(), bytes);
        if (::fsync(file.get()) != 0)
            throwErrno();
        file.close();
        if (beforeRename)
            beforeRename(QUrl::fromLocalFile(QFile::decodeName(staged)));
        if (::rename(staged.constData(), path.constData()) != 0)
            throwErrno();
    } catch (...) {
        file.reset();
        ::unlink(staged.constData());
        throw;
    }
    // The new content is in place even when this fails; the failure is still
    // reported, since the rename may not survive a crash.
    syncDirectory(folder);
}

bool DiskSecretVault::isStagedFileName(const QByteArray &name) const
{
    const QByteArray prefix = '.' + QFile::encodeName(fileNameOf(localPath(fileURL).value_or(QString()))) + '.';
    const QByteArray suffix = ".tmp";
    if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() < prefix.size() + suffix.size())
        return false;
    const QByteArray middle = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    return VaultEnvelope::isUUIDText(QString::fromLatin1(middle));
}

void DiskSecretVault::cleanupStagedFiles(const QByteArray &folder) const
{
    bool removed = false;
    for (const QByteArray &name : entryNames(folder)) {
        if (!isStagedFileName(name))
            continue;
        const QByteArray entry = folder + '/' + name;
        const auto entryStatus = status(entry);
        if (!entryStatus)
            continue; // gone meanwhile
        if (!S_ISREG(entryStatus->st_mode))
            throw VaultError::nonRegularFile();
        if (entryStatus->st_uid != effectiveUser())
            throw VaultError::wrongOwner(effectiveUser(), entryStatus->st_uid);
        if (::unlink(entry.constData()) != 0)
            throwErrno();
        removed = true;
    }
    if (removed)
        syncDirectory(folder);
}

void DiskSecretVault::cleanupStagedFiles() const
{
    auto lock = lockStore();
    const auto path = localPath(fileURL);
    if (!path)
        throw VaultError::invalidFileURL();
    if (!status(QFile::encodeName(folderOf(*path))))
        return;
    cleanupStagedFiles(validatedDirectory(false));
}

void DiskSecretVault::deleteVault() const
{
    auto lock = lockStore();
    if (!exists())
        return;
    (void)readSnapshot(); // only a valid vault is removed
    const QByteArray folder = validatedDirectory(false);
    if (::unlink(filePath().constData()) != 0)
        throwErrno();
    cleanupStagedFiles(folder);
    syncDirectory(folder);
}

SecretReadOutcome DiskSecretVault::readPassword(const QString &account) const
{
    if (account.isEmpty())
        return SecretReadOutcome::missing();
    auto lock = lockStore();
    SecretSnapshot snapshot;
    try {
        snapshot = readSnapshot();
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "vault unreadable:" << describeSecretStoreFailure(error);
        return SecretReadOutcome::unavailable();
    }
    for (const SecretItemID &candidate : SecretLookup::candidates(account)) {
        const auto held = snapshot.items.find(candidate);
        if (held == snapshot.items.end())
            continue;
        const auto text = SecretLookup::decodeText(held->second);
        if (!text)
            return SecretReadOutcome::unavailable();
        const SecretItemID current{SecretNamespace::current, account};
        if (!(candidate == current)) {
            // Adopt under the current name in one rewrite; a failure changes
            // nothing on disk and not the answer.
            SecretSnapshot adopted = snapshot;
            adopted.items[current] = held->second;
            adopted.items.erase(SecretItemID{SecretNamespace::legacy, account});
            try {
                writeSnapshot(adopted);
            } catch (const std::exception &error) {
                qCWarning(lcSecrets) << "vault adoption failed:" << describeSecretStoreFailure(error);
            }
        }
        return SecretReadOutcome::found(*text);
    }
    return SecretReadOutcome::missing();
}

bool DiskSecretVault::setPassword(const QString &password, const QString &account) const
{
    if (account.isEmpty())
        return false;
    auto lock = lockStore();
    try {
        SecretSnapshot snapshot;
        if (localPath(fileURL) && exists())
            snapshot = readSnapshot();
        // Replace rather than assign: an equivalent spelling of the account
        // takes the caller's spelling.
        snapshot.items.erase(SecretItemID{SecretNamespace::current, account});
        snapshot.items.emplace(SecretItemID{SecretNamespace::current, account}, password.toUtf8());
        snapshot.items.erase(SecretItemID{SecretNamespace::legacy, account});
        writeSnapshot(snapshot);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "vault write failed:" << describeSecretStoreFailure(error);
        return false;
    }
}

bool DiskSecretVault::deletePassword(const QString &account) const
{
    if (account.isEmpty() || !localPath(fileURL))
        return true;
    auto lock = lockStore();
    if (!exists())
        return true;
    try {
        SecretSnapshot snapshot = readSnapshot();
        bool held = false;
        for (const SecretItemID &candidate : SecretLookup::candidates(account))
            held = snapshot.items.erase(candidate) > 0 || held;
        if (!held)
            return true;
        writeSnapshot(snapshot);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcSecrets) << "vault deletion failed:" << describeSecretStoreFailure(error);
        return false;
    }
}
