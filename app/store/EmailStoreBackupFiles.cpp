// The backup files beside an account database: listing, the daily due check,
// rotation, the verified copy into a new file and the installation of an
// exported copy. All type-level, so the opening and the launch recovery can
// use them before (or without) an open store.
#include "store/EmailStore.h"

#include "store/BackupFileNames.h"
#include "store/FileSystemError.h"
#include "store/PosixFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString backupPrefix = QStringLiteral("quorvex-mail-");
const QString automaticPrefix = QStringLiteral("quorvex-mail-automatic-");
const QString recoveryMarker = QStringLiteral("migration.recovery-schema-v2-collaboration-reliability");

constexpr qint64 automaticBackupInterval = 86400 * qint64(1000); // milliseconds
constexpr int backupPagesPerStep = 256;
constexpr int maximumBusyWaits = 200;
constexpr int busyWaitMilliseconds = 25;
constexpr size_t exportChunkBytes = 1024 * 1024;

QString backupsDirectory(const QString &databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/Backups");
}

QDateTime modificationTime(const struct stat &status)
{
    const qint64 milliseconds = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
}

QString lowerCaseUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

void removeCompanions(const QString &path)
{
    // A copy left in WAL mode by an older build may have companions; they
    // mean nothing without their database file.
    for (const char *suffix : {"-wal", "-shm"})
        ::unlink(PosixFile::nativePath(path + QLatin1String(suffix)).constData());
}

void rotate(const QString &databasePath, const QString &prefix, int keeping)
{
    QList<DatabaseBackupInfo> backups = EmailStore::backupFiles(databasePath);
    backups.removeIf([&](const DatabaseBackupInfo &info) {
        return !QFileInfo(info.url).fileName().startsWith(prefix);
    });
    const qsizetype keep = std::max(keeping, 1);
    for (qsizetype i = keep; i < backups.size(); ++i) {
        const QString &path = backups.at(i).url;
        // Another instance may have rotated the same file a moment ago.
        if (::unlink(PosixFile::nativePath(path).constData()) != 0 && errno != ENOENT)
            throw FileSystemError(QStringLiteral("remove the old backup"), path, errno);
        removeCompanions(path);
    }
}

StoreError exportFailure(const char *what, int errorNumber)
{
    return StoreError::sqlite(QLatin1String(what) + PosixFile::errorText(errorNumber));
}

// Reads into `buffer`, retrying reads interrupted by a signal.
ssize_t readRetrying(int fd, char *buffer, size_t size)
{
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

void writeAll(int fd, const char *data, size_t size)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw exportFailure("could not write the exported backup: ", errno);
        }
        if (count == 0)
            throw StoreError::sqlite(QStringLiteral("could not write the exported backup: no progress"));
        written += size_t(count);
    }
}

} // namespace

QList<DatabaseBackupInfo> EmailStore::backupFiles(const QString &databasePath)
{
    const QString directory = backupsDirectory(databasePath);
    DIR *stream = ::opendir(PosixFile::nativePath(directory).constData());
    if (!stream) {
        if (errno == ENOENT)
            return {};
        throw FileSystemError(QStringLiteral("list the backups in"), directory, errno);
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> closer(stream, ::closedir);

    QList<DatabaseBackupInfo> backups;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(stream);
        if (!entry) {
            if (errno != 0)
                throw FileSystemError(QStringLiteral("list the backups in"), directory, errno);
            break;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1Char('.')) || !name.startsWith(backupPrefix)
            || QFileInfo(name).suffix() != QLatin1String("sqlite"))
            continue;
        struct stat status{};
        if (::fstatat(::dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) // removed since the listing: no longer a backup
                continue;
            throw FileSystemError(QStringLiteral("read the attributes of"), directory + QLatin1Char('/') + name, errno);
        }
        // Only plain files count; a link could make a restore read a file
        // outside the backup folder.
        if (!S_ISREG(status.st_mode))
            continue;
        backups.append({directory + QLatin1Char('/') + name, modificationTime(status), qint64(status.st_size)});
    }
    std::stable_sort(backups.begin(), backups.end(), [](const DatabaseBackupInfo &a, const DatabaseBackupInfo &b) {
        return a.createdAt > b.createdAt;
    });
    return backups;
}

bool EmailStore::automaticBackupIsDue(const QString &databasePath, const QDateTime &now)
{
    for (const DatabaseBackupInfo &backup : backupFiles(databasePath)) {
        if (QFileInfo(backup.url).fileName().startsWith(automaticPrefix))
            return now.toMSecsSinceEpoch() - backup.createdAt.toMSecsSinceEpoch() >= automaticBackupInterval;
    }
    return true;
}

EmailStore::AutomaticBackupDecision EmailStore::automaticBackupDecision(sqlite3 *db, const QString &databasePath,
                                                                        const QDateTime &now)
{
    if (!automaticBackupIsDue(databasePath, now))
        return AutomaticBackupDecision::notDue;
    if (!teamWorkspaceBinding(db) && teamCollaborationContentExists(db))
        return AutomaticBackupDecision::skipUnboundCollaborationData;
    return AutomaticBackupDecision::due;
}

QString EmailStore::unboundCollaborationBackupNotice()
{
    return QStringLiteral("The daily backup was skipped because this mailbox holds lab collaboration data "
                          "without a record of which lab it belongs to. Reconnect to your lab to resume "
                          "automatic backups.");
}

void EmailStore::rotateBackups(const QString &databasePath, int keeping)
{
    rotate(databasePath, automaticPrefix, keeping);
}

void EmailStore::rotateSafetyBackups(const QString &databasePath, int keeping)
{
    rotate(databasePath, BackupFileNames::preRestorePrefix, keeping);
}

DatabaseBackupInfo EmailStore::createBackup(sqlite3 *source, const QString &databasePath, const QString &kind,
                                            const QDateTime &now)
{
    const QString directory = backupsDirectory(databasePath);
    if (!QDir().mkpath(directory))
        throw FileSystemError(QStringLiteral("create the backup folder"), directory,
                              QStringLiteral("the folder could not be created"));
    const QString path = directory + QLatin1Char('/') + backupPrefix + kind + QLatin1Char('-')
        + QString::number(now.toMSecsSinceEpoch()) + QLatin1Char('-') + lowerCaseUuid()
        + QStringLiteral(".sqlite");
    const QByteArray nativePath = PosixFile::nativePath(path);
    try {
        copyDatabase(source, path, QStringLiteral("create a local backup"));
        if (::chmod(nativePath.constData(), 0600) != 0)
            throw FileSystemError(QStringLiteral("protect the backup"), path, errno);
        // The backup's age is its modification time; stamping it with the
        // store's clock keeps the daily due check on one time source.
        const qint64 milliseconds = now.toMSecsSinceEpoch();
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000}};
        if (::utimensat(AT_FDCWD, nativePath.constData(), times, 0) != 0)
            throw FileSystemError(QStringLiteral("date the backup"), path, errno);
        struct stat status{};
        if (::stat(nativePath.constData(), &status) != 0)
            return {path, now, 0};
        return {path, modificationTime(status), qint64(status.st_size)};
    } catch (...) {
        ::unlink(nativePath.constData());
        throw;
    }
}

void EmailStore::copyDatabase(sqlite3 *source, const QString &destinationPath, const QString &context)
{
    const QString fileName = QFileInfo(destinationPath).fileName();
    const QByteArray nativePath = PosixFile::nativePath(destinationPath);
    PosixFile::Descriptor created(
        ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!created.isValid())
        throw StoreError::sqlite(QStringLiteral("could not securely create ") + fileName + QStringLiteral(": ")
                                 + PosixFile::errorText(errno));
    if (const int closeError = created.close())
        throw StoreError::sqlite(QStringLiteral("could not close ") + fileName + QStringLiteral(": ")
                                 + PosixFile::errorText(closeError));

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(nativePath.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Connection copy(raw);
    if (rc != SQLITE_OK)
        throw StoreError::sqlite(raw ? errorMessage(raw) : QStringLiteral("could not open ") + fileName);
    sqlite3_busy_timeout(copy.get(), 5000);

    runSQLiteBackup(source, copy.get(), context);
    // The copy inherits the live database's WAL mode from its header. A
    // backup is one self-contained file: back to a rollback journal, which
    // also removes the -wal and -shm files that opening it created.
    const Rows mode = query(copy.get(), "PRAGMA journal_mode=DELETE");
    const std::optional<QString> modeText = mode.isEmpty() ? std::nullopt
                                                           : mode.first().value(QStringLiteral("journal_mode")).textValue();
    if (!modeText || modeText->compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw StoreError::sqlite(QStringLiteral("Could not ") + context
                                 + QStringLiteral(": the copy could not leave write-ahead logging"));
    assertQuickCheck(copy.get(), QStringLiteral("verifying the new backup"));
    assertRecoverySchema(copy.get());
}

void EmailStore::runSQLiteBackup(sqlite3 *source, sqlite3 *destination, const QString &context)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw StoreError::sqlite(QStringLiteral("Could not ") + context + QStringLiteral(": ") + errorMessage(destination));
    int rc = SQLITE_OK;
    int waits = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, backupPagesPerStep);
        if (rc == SQLITE_OK) {
            waits = 0;
            continue;
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waits >= maximumBusyWaits)
                break;
            sqlite3_sleep(busyWaitMilliseconds);
            ++waits;
            continue;
        }
        break;
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        throw StoreError::sqlite(QStringLiteral("Could not ") + context + QStringLiteral(": ") + errorMessage(destination));
}

void EmailStore::assertRecoverySchema(sqlite3 *db)
{
    bool marked = false;
    try {
        marked = !query(db, "SELECT 1 FROM app_metadata WHERE key = ? AND value = '1' LIMIT 1", {recoveryMarker}).isEmpty();
    } catch (const StoreError &) {
        marked = false; // no app_metadata table: an old or foreign file
    }
    if (!marked)
        throw StoreError::sqlite(QStringLiteral("This backup predates the recoverable database schema and cannot be "
                                                "restored safely by this version."));
}

void EmailStore::installExportSnapshot(const QString &stagedPath, const QString &destinationPath,
                                       const std::function<void(const QString &)> &beforeRename)
{
    const QFileInfo destination(destinationPath);
    const QString temporaryPath = destination.absolutePath() + QStringLiteral("/.") + destination.fileName()
        + QLatin1Char('.') + lowerCaseUuid() + QStringLiteral(".tmp");
    const QByteArray nativeTemporary = PosixFile::nativePath(temporaryPath);

    PosixFile::Descriptor staged(::open(PosixFile::nativePath(stagedPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!staged.isValid())
        throw exportFailure("could not open the staged export: ", errno);
    PosixFile::Descriptor temporary(
        ::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!temporary.isValid())
        throw exportFailure("could not securely create the export destination: ", errno);

    try {
        std::vector<char> buffer(exportChunkBytes);
        for (;;) {
            const ssize_t count = readRetrying(staged.get(), buffer.data(), buffer.size());
            if (count < 0)
                throw exportFailure("could not read the staged export: ", errno);
            if (count == 0)
                break;
            writeAll(temporary.get(), buffer.data(), size_t(count));
        }
        if (::fsync(temporary.get()) != 0)
            throw exportFailure("could not flush the exported backup: ", errno);
        if (beforeRename)
            beforeRename(temporaryPath);
        // The name must still lead to the file just written: otherwise the
        // rename would install whatever was put there instead.
        struct stat written{};
        struct stat named{};
        if (::fstat(temporary.get(), &written) != 0 || ::lstat(nativeTemporary.constData(), &named) != 0
            || written.st_dev != named.st_dev || written.st_ino != named.st_ino)
            throw StoreError::sqlite(QStringLiteral("the export staging file changed before installation"));
        if (::rename(nativeTemporary.constData(), PosixFile::nativePath(destination.absoluteFilePath()).constData()) != 0)
            throw exportFailure("could not install the exported backup: ", errno);
    } catch (...) {
        ::unlink(nativeTemporary.constData());
        throw;
    }
}
