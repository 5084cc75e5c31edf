// Backups of the store's own database: manual and automatic copies, finding a
// restorable copy, restoring one with a safety snapshot and automatic
// rollback, and exporting a verified copy.
#include "store/EmailStore.h"

#include "store/BackupFileNames.h"
#include "store/FileSystemError.h"
#include "store/PosixFile.h"
#include "store/StoreLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace {

constexpr int automaticBackupsKept = 7;
constexpr int safetySnapshotsKept = 3;

const QString historyFloorKey = QStringLiteral("team-tasks-assignment-history-floor");

QString standardised(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool namesLiveDatabase(const QString &candidate, const QString &liveDatabase)
{
    // A second path to the same file (a link, a linked folder) counts too:
    // restoring or exporting onto it would destroy the live database.
    return candidate == liveDatabase || PosixFile::sameFile(candidate, liveDatabase);
}

// Every error type of the store sets what() to its user-facing sentence.
QString failureText(const std::exception &failure)
{
    return QString::fromUtf8(failure.what());
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return failureText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void verifyRestoreCandidate(sqlite3 *db, const QString &context,
                            const std::optional<TeamCollaborationWorkspaceBinding> &expected)
{
    EmailStore::assertQuickCheck(db, context);
    EmailStore::assertRecoverySchema(db);
    EmailStore::assertRestorableSchema(db);
    EmailStore::assertTeamWorkspaceCompatibility(db, expected);
}

// A decimal integer, optionally signed; anything else is no value.
std::optional<qint64> decimalInteger(const std::optional<QString> &text)
{
    if (!text || text->isEmpty() || text->trimmed() != *text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> assignmentHistoryFloor(sqlite3 *db)
{
    const EmailStore::Rows rows =
        EmailStore::query(db, "SELECT value FROM team_sync_meta WHERE key = ? LIMIT 1", {historyFloorKey});
    if (rows.isEmpty())
        return std::nullopt;
    return decimalInteger(rows.first().value(QStringLiteral("value")).textValue());
}

QString privateExportStagingDirectory()
{
    QByteArray pattern = PosixFile::nativePath(QDir::tempPath() + QStringLiteral("/quorvex-mail-export.XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw StoreError::sqlite(QStringLiteral("could not securely stage the exported backup: ")
                                 + PosixFile::errorText(errno));
    return QFile::decodeName(pattern);
}

} // namespace

// What step 4 of a restore keeps of the live workspace's assignment receipts;
// the rows themselves wait in temp.team_task_restore_receipts.
struct EmailStore::RestoreReceipts
{
    QString workspaceID;
    std::optional<qint64> historyFloor;
    std::optional<QString> logEpoch;
};

DatabaseBackupInfo EmailStore::createBackup()
{
    std::lock_guard lock(m_mutex);
    return createBackup(m_db.get(), m_databaseURL, QStringLiteral("manual"), m_clock->now());
}

EmailStore::AutomaticBackupOutcome EmailStore::createAutomaticBackupIfDue()
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    switch (automaticBackupDecision(m_db.get(), m_databaseURL, now)) {
    case AutomaticBackupDecision::notDue:
        return {};
    case AutomaticBackupDecision::skipUnboundCollaborationData:
        return {std::nullopt, unboundCollaborationBackupNotice()};
    case AutomaticBackupDecision::due:
        break;
    }
    DatabaseBackupInfo backup = createBackup(m_db.get(), m_databaseURL, QStringLiteral("automatic"), now);
    rotateBackups(m_databaseURL, automaticBackupsKept);
    return {std::move(backup), std::nullopt};
}

std::optional<DatabaseBackupInfo> EmailStore::firstRestorableBackup(
    const QString &databasePath, const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace)
{
    if (expectedTeamWorkspace)
        validateTeamWorkspaceBinding(*expectedTeamWorkspace);
    for (const DatabaseBackupInfo &backup : backupFiles(databasePath)) {
        // Safety snapshots are the restore's own undo, never offered.
        if (QFileInfo(backup.url).fileName().startsWith(BackupFileNames::preRestorePrefix))
            continue;
        try {
            const Connection candidate = openRestoreCandidate(backup.url, QStringLiteral("could not open the backup"));
            verifyRestoreCandidate(candidate.get(), QStringLiteral("checking a recovery backup"), expectedTeamWorkspace);
            return backup;
        } catch (const std::exception &) {
            qCInfo(lcStore) << "skipping a backup that did not pass verification";
        }
    }
    return std::nullopt;
}

std::optional<DatabaseBackupInfo> EmailStore::latestRestorableBackup(
    const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace)
{
    std::lock_guard lock(m_mutex);
    return firstRestorableBackup(m_databaseURL, expectedTeamWorkspace);
}

DatabaseBackupInfo EmailStore::restoreLatestBackup(
    const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace)
{
    std::lock_guard lock(m_mutex);
    const std::optional<DatabaseBackupInfo> backup = firstRestorableBackup(m_databaseURL, expectedTeamWorkspace);
    if (!backup)
        throw StoreError::sqlite(QStringLiteral("No backup is available for this account yet."));
    restoreBackup(backup->url, expectedTeamWorkspace);
    return *backup;
}

void EmailStore::restoreBackup(const QString &path,
                               const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace)
{
    std::lock_guard lock(m_mutex);
    sqlite3 *db = m_db.get();
    const QString selected = standardised(path);
    if (namesLiveDatabase(selected, m_databaseURL))
        throw StoreError::sqlite(QStringLiteral("The live mailbox database cannot be used as its own backup."));

    // Nothing is written before the chosen file has passed every check.
    const Connection backup = openRestoreCandidate(selected, QStringLiteral("could not open the selected backup"));
    verifyRestoreCandidate(backup.get(), QStringLiteral("verifying the selected backup"), expectedTeamWorkspace);

    const auto dropReceipts = qScopeGuard(
        [db] { execIgnoringFailure(db, "DROP TABLE IF EXISTS temp.team_task_restore_receipts"); });
    const std::optional<RestoreReceipts> receipts = preserveAssignmentReceipts(expectedTeamWorkspace);

    // Nothing of the live content changes before the safety snapshot exists.
    const DatabaseBackupInfo snapshot = createBackup(db, m_databaseURL, QStringLiteral("pre-restore"), m_clock->now());
    try {
        rotateSafetyBackups(m_databaseURL, safetySnapshotsKept);
    } catch (const std::exception &) {
        qCWarning(lcStore) << "could not rotate the pre-restore snapshots";
    }

    try {
        applyRestoredContent(backup.get(), expectedTeamWorkspace, receipts);
    } catch (...) {
        qCWarning(lcStore) << "restore failed; copying the safety snapshot back";
        rollBackFailedRestore(snapshot, std::current_exception());
    }
    m_acceleratedTextSearchAvailable = configureAcceleratedTextSearch(db);
    configureTeamChatSearch(db);
    qCInfo(lcStore) << "restored a backup";
}

std::optional<EmailStore::RestoreReceipts> EmailStore::preserveAssignmentReceipts(
    const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace)
{
    if (!expectedTeamWorkspace)
        return std::nullopt;
    std::optional<TeamCollaborationWorkspaceBinding> live;
    try {
        live = teamWorkspaceBinding(m_db.get());
    } catch (const TeamCollaborationWorkspaceBindingError &) {
        return std::nullopt; // a damaged live binding vouches for nothing
    }
    if (live != expectedTeamWorkspace)
        return std::nullopt;

    RestoreReceipts receipts;
    receipts.workspaceID = expectedTeamWorkspace->workspaceID;
    receipts.historyFloor = inTransaction([&] { return assignmentHistoryFloor(m_db.get()); });
    receipts.logEpoch = teamLogEpoch(m_db.get(), receipts.workspaceID);
    // A temporary table lives outside the main database, so the copy that
    // replaces main leaves it alone.
    run("DROP TABLE IF EXISTS temp.team_task_restore_receipts");
    run("CREATE TEMP TABLE team_task_restore_receipts AS "
        "SELECT member_id, op_id, task_id, pending, observed_at FROM main.team_task_assignment_notifications");
    return receipts;
}

void EmailStore::applyRestoredContent(sqlite3 *backup,
                                      const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace,
                                      const std::optional<RestoreReceipts> &receipts)
{
    sqlite3 *db = m_db.get();
    runSQLiteBackup(backup, db, QStringLiteral("restore the selected backup"));
    prepareRestoredContent();
    assertQuickCheck(db, QStringLiteral("verifying the restored mailbox"));
    if (expectedTeamWorkspace)
        teamClaimEmptyRestoredWorkspaceBinding(*expectedTeamWorkspace);
    if (!receipts)
        return;
    inTransaction([&] {
        // A receipt kept on both sides stays pending only if both say so and
        // keeps the earlier observation.
        run("INSERT INTO main.team_task_assignment_notifications (member_id, op_id, task_id, pending, observed_at) "
            "SELECT member_id, op_id, task_id, pending, observed_at FROM temp.team_task_restore_receipts WHERE true "
            "ON CONFLICT(member_id, op_id) DO UPDATE SET pending = MIN(pending, excluded.pending), "
            "observed_at = MIN(observed_at, excluded.observed_at)");
        // The floor is only comparable within one log epoch of the server.
        if (!receipts->historyFloor || teamLogEpoch(db, receipts->workspaceID) != receipts->logEpoch)
            return;
        const std::optional<qint64> restoredFloor = assignmentHistoryFloor(db);
        if (!restoredFloor || *restoredFloor < *receipts->historyFloor)
            run("INSERT INTO team_sync_meta (key, value) VALUES (?, ?) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                {historyFloorKey, QString::number(*receipts->historyFloor)});
    });
}

void EmailStore::rollBackFailedRestore(const DatabaseBackupInfo &snapshot, const std::exception_ptr &failure)
{
    sqlite3 *db = m_db.get();
    Connection copy;
    try {
        copy = openRestoreCandidate(snapshot.url, QStringLiteral("could not open the safety snapshot"));
    } catch (const std::exception &) {
        throw StoreError::sqlite(QStringLiteral("Restore failed and the safety snapshot could not be reopened. "
                                                "It remains at ")
                                 + snapshot.url + QStringLiteral(". ") + failureText(failure));
    }
    try {
        runSQLiteBackup(copy.get(), db, QStringLiteral("roll back the failed restore"));
        prepareRestoredContent();
        assertQuickCheck(db, QStringLiteral("verifying the restore rollback"));
    } catch (const std::exception &rollbackFailure) {
        m_acceleratedTextSearchAvailable = configureAcceleratedTextSearch(db);
        configureTeamChatSearch(db);
        throw StoreError::sqlite(QStringLiteral("Restore and automatic rollback both failed. "
                                                "The safety snapshot remains at ")
                                 + snapshot.url + QStringLiteral(". ") + failureText(rollbackFailure));
    }
    m_acceleratedTextSearchAvailable = configureAcceleratedTextSearch(db);
    configureTeamChatSearch(db);
    std::rethrow_exception(failure);
}

void EmailStore::prepareRestoredContent()
{
    sqlite3 *db = m_db.get();
    // The file kept its identity but not its content: later openings in this
    // process must check and migrate it again.
    forgetPreparedDatabase(m_databaseURL);
    upgradeSchema(db, m_clock->now());
    // A copy may hold pending notepad mutations that were never numbered even
    // though it recorded the numbering (written with 0 by a version that
    // predates arrival order); the numbering only ever touches those.
    numberPendingNoteArrivals(db);
}

void EmailStore::exportBackup(const QString &destinationPath)
{
    std::lock_guard lock(m_mutex);
    const QString destination = standardised(destinationPath);
    if (namesLiveDatabase(destination, m_databaseURL))
        throw StoreError::sqlite(QStringLiteral("Choose a location other than the live mailbox database."));

    const QString staging = privateExportStagingDirectory();
    const auto removeStaging = qScopeGuard([&] { QDir(staging).removeRecursively(); });
    const QString staged = staging + QStringLiteral("/mail.sqlite");
    copyDatabase(m_db.get(), staged, QStringLiteral("export the local backup"));
    if (::chmod(PosixFile::nativePath(staged).constData(), 0600) != 0)
        throw FileSystemError(QStringLiteral("protect the exported backup"), staged, errno);
    installExportSnapshot(staged, destination);
}
