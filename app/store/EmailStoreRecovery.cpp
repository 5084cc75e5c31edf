// Launch recovery: when the account database cannot be opened at all, the
// newest restorable backup takes its place and the damaged files are kept
// aside under "Recovery". Runs without an open store.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/FileSystemError.h"
#include "store/PosixFile.h"
#include "store/StoreLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const QString &path)
{
    struct stat status{};
    return ::lstat(PosixFile::nativePath(path).constData(), &status) == 0;
}

void renameOrThrow(const QString &from, const QString &to, const QString &operation)
{
    if (::rename(PosixFile::nativePath(from).constData(), PosixFile::nativePath(to).constData()) != 0)
        throw FileSystemError(operation, from, errno);
}

} // namespace

DatabaseBackupInfo EmailStore::recoverLatestBackup(
    const QString &databasePath, const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace,
    const std::shared_ptr<Clock> &clock)
{
    const QString database = QDir::cleanPath(QFileInfo(databasePath).absoluteFilePath());
    const std::optional<DatabaseBackupInfo> backup = firstRestorableBackup(database, expectedTeamWorkspace);
    if (!backup)
        throw StoreError::sqlite(QStringLiteral("No verified backup is available for this account yet."));

    {
        const Connection source = openRestoreCandidate(backup->url, QStringLiteral("could not open the latest backup"));
        assertQuickCheck(source.get(), QStringLiteral("verifying the recovery backup"));
        assertRecoverySchema(source.get());
        assertRestorableSchema(source.get());
        assertTeamWorkspaceCompatibility(source.get(), expectedTeamWorkspace);

        const QString folder = QFileInfo(database).absolutePath();
        const QString recoveryCopy = folder + QStringLiteral("/.mail-recovery-") + UuidText::write(QUuid::createUuid())
            + QStringLiteral(".sqlite");
        // Gone in every case: renamed into place, or removed here.
        const auto removeRecoveryCopy = qScopeGuard([&] { ::unlink(PosixFile::nativePath(recoveryCopy).constData()); });
        copyDatabase(source.get(), recoveryCopy, QStringLiteral("prepare the recovery database"));

        const QString failedFolder = folder + QStringLiteral("/Recovery/failed-live-")
            + QString::number((clock ? clock : Clock::system())->now().toMSecsSinceEpoch());
        if (!QDir().mkpath(failedFolder))
            throw FileSystemError(QStringLiteral("create the recovery folder"), failedFolder,
                                  QStringLiteral("the folder could not be created"));

        QList<std::pair<QString, QString>> moved; // (original place, place in the failure folder)
        try {
            for (const char *suffix : {"", "-wal", "-shm"}) {
                const QString from = database + QLatin1String(suffix);
                if (!exists(from))
                    continue;
                const QString to = failedFolder + QLatin1Char('/') + QFileInfo(from).fileName();
                renameOrThrow(from, to, QStringLiteral("move the damaged database file"));
                moved.append({from, to});
            }
            renameOrThrow(recoveryCopy, database, QStringLiteral("install the recovery copy"));
            if (::chmod(PosixFile::nativePath(database).constData(), 0600) != 0) {
                const int error = errno;
                ::unlink(PosixFile::nativePath(database).constData());
                throw FileSystemError(QStringLiteral("protect the recovered database"), database, error);
            }
        } catch (...) {
            // Put the damaged files back, last moved first, so nothing is lost.
            for (auto entry = moved.crbegin(); entry != moved.crend(); ++entry) {
                if (exists(entry->second))
                    ::rename(PosixFile::nativePath(entry->second).constData(),
                             PosixFile::nativePath(entry->first).constData());
            }
            throw;
        }
    }
    forgetPreparedDatabase(database);
    qCInfo(lcStore) << "installed a backup in place of a database that could not be opened";
    return *backup;
}
