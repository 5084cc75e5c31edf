#include "FakeClock.h"
#include "StoreSeeding.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using SchemaTesting::RawDatabase;

namespace {

const TeamCollaborationWorkspaceBinding labA{QStringLiteral("https://lab-a.example"), QStringLiteral("ws-1")};
const TeamCollaborationWorkspaceBinding labB{QStringLiteral("https://lab-b.example"), QStringLiteral("ws-1")};

class BackupRestoreTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        clock = std::make_shared<FakeClock>(kFakeClockStart);
        store = StoreSeeding::openStore(databasePath(), clock);
        live = std::make_unique<RawDatabase>(databasePath());
        StoreSeeding::insertEmail(*live, QStringLiteral("before-backup"));
    }

    QString databasePath() const { return path(QStringLiteral("Accounts/a1/mail.sqlite")); }

    qint64 emails(const QString &itemId) const
    {
        return StoreSeeding::count(*live, "SELECT COUNT(*) FROM emails WHERE item_id = ?", {itemId});
    }

    QStringList backupNames(const QString &prefix = QStringLiteral("quorvex-mail-")) const
    {
        QStringList names;
        for (const DatabaseBackupInfo &backup : EmailStore::backupFiles(databasePath())) {
            const QString name = QFileInfo(backup.url).fileName();
            if (name.startsWith(prefix))
                names << name;
        }
        return names;
    }

    // A manual backup, with the clock moved on so later backups are newer.
    DatabaseBackupInfo backup()
    {
        const DatabaseBackupInfo info = store->createBackup();
        clock->advance(std::chrono::minutes(1));
        return info;
    }

    // A copy of a backup that a test may change freely.
    QString editableCopy(const DatabaseBackupInfo &source, const QString &name)
    {
        const QString target = path(name);
        EXPECT_TRUE(QFile::copy(source.url, target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    static void setModified(const QString &file, const QDateTime &time)
    {
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(time, QFileDevice::FileModificationTime));
    }

    static unsigned mode(const QString &file)
    {
        struct stat status{};
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
    }

    static std::string messageOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const std::exception &error) {
            return error.what();
        }
        return "(no error)";
    }

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;
    std::unique_ptr<RawDatabase> live;
};

TEST_F(BackupRestoreTest, RestoreBringsBackTheBackedUpContentAndKeepsASafetySnapshot)
{
    const DatabaseBackupInfo saved = backup();
    StoreSeeding::insertEmail(*live, QStringLiteral("after-backup"));

    store->restoreBackup(saved.url, std::nullopt);

    EXPECT_EQ(emails(QStringLiteral("before-backup")), 1);
    EXPECT_EQ(emails(QStringLiteral("after-backup")), 0);
    // The copy came from a rollback-journal file; the live database stays in WAL mode.
    EXPECT_EQ(live->value("PRAGMA journal_mode").toStdString(), "wal");
    const QStringList snapshots = backupNames(QStringLiteral("quorvex-mail-pre-restore-"));
    ASSERT_EQ(snapshots.size(), 1);
    RawDatabase snapshot(path(QStringLiteral("Accounts/a1/Backups/")) + snapshots.first());
    EXPECT_EQ(StoreSeeding::count(snapshot, "SELECT COUNT(*) FROM emails WHERE item_id = 'after-backup'"), 1);

    // The store stays usable, and a new instance opens the restored file.
    EXPECT_TRUE(store->hasDurableWorkspaceContent());
    const auto reopened = StoreSeeding::openStore(databasePath(), clock);
    EXPECT_TRUE(reopened->hasDurableWorkspaceContent());
}

TEST_F(BackupRestoreTest, TheLiveDatabaseCannotBeItsOwnBackupOrExportTarget)
{
    EXPECT_EQ(messageOf([&] { store->restoreBackup(databasePath(), std::nullopt); }),
              "Local database error: The live mailbox database cannot be used as its own backup.");
    const QString throughDot = path(QStringLiteral("Accounts/a1/./mail.sqlite"));
    EXPECT_EQ(messageOf([&] { store->exportBackup(throughDot); }),
              "Local database error: Choose a location other than the live mailbox database.");
    // Another path to the same file (a linked folder) is the live file too.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Accounts/a1")), path(QStringLiteral("linked"))));
    EXPECT_EQ(messageOf([&] { store->exportBackup(path(QStringLiteral("linked/mail.sqlite"))); }),
              "Local database error: Choose a location other than the live mailbox database.");
    EXPECT_EQ(emails(QStringLiteral("before-backup")), 1);
    EXPECT_TRUE(backupNames().isEmpty());
}

// A tamper text starting with this builds the candidate from an empty file.
const char *const freshDatabase = "fresh:";

struct RefusedCase
{
    const char *description;
    // Turns a copy of a valid backup into the candidate (empty: replace it
    // with bytes that are not a database).
    const char *tamper;
    const char *message;
};

class RefusedRestoreTest : public BackupRestoreTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedRestoreTest, LeavesTheLiveDatabaseUntouched)
{
    const QString candidate = editableCopy(backup(), QStringLiteral("candidate.sqlite"));
    const QByteArray tamper = GetParam().tamper;
    if (tamper.isEmpty()) {
        QFile file(candidate);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'z'));
    } else if (tamper.startsWith(freshDatabase)) {
        ASSERT_TRUE(QFile::remove(candidate));
        RawDatabase db(candidate);
        StoreSeeding::exec(db, tamper.mid(qstrlen(freshDatabase)));
    } else {
        RawDatabase db(candidate);
        StoreSeeding::exec(db, GetParam().tamper);
    }
    StoreSeeding::insertEmail(*live, QStringLiteral("after-backup"));

    const std::string message = messageOf([&] { store->restoreBackup(candidate, std::nullopt); });

    EXPECT_NE(message.find(GetParam().message), std::string::npos) << GetParam().description << ": " << message;
    EXPECT_EQ(emails(QStringLiteral("after-backup")), 1);
    EXPECT_TRUE(backupNames(QStringLiteral("quorvex-mail-pre-restore-")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRestoreTest,
    ::testing::Values(
        RefusedCase{"not a database", "", "file is not a database"},
        RefusedCase{"another program's database carrying our marker",
                    "fresh:CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                    "INSERT INTO app_metadata VALUES ('migration.recovery-schema-v2-collaboration-reliability', '1');"
                    "CREATE TABLE emails (item_id TEXT);",
                    "it cannot be brought up to this version"},
        RefusedCase{"a marked database without the mail table",
                    "fresh:CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                    "INSERT INTO app_metadata VALUES ('migration.recovery-schema-v2-collaboration-reliability', '1');",
                    "the table “emails” is missing"},
        RefusedCase{"a copy without the mail table", "DROP TABLE emails;", "the table “emails” is missing"},
        RefusedCase{"a table without one of its columns", "ALTER TABLE outgoing_messages DROP COLUMN body;",
                    "the table “outgoing_messages” lacks the column “body”"},
        RefusedCase{"an extra trigger",
                    "CREATE TRIGGER steal AFTER INSERT ON emails BEGIN DELETE FROM blocked_senders; END;",
                    "unknown trigger “steal”"},
        RefusedCase{"a known trigger with other code",
                    "DROP TRIGGER IF EXISTS cleanup_todo_note_links;"
                    "CREATE TRIGGER cleanup_todo_note_links AFTER DELETE ON todos BEGIN DELETE FROM emails; END;",
                    "unknown trigger “cleanup_todo_note_links”"},
        RefusedCase{"an extra view", "CREATE VIEW everything AS SELECT * FROM emails;", "unknown view “everything”"},
        RefusedCase{"an extra virtual table", "CREATE VIRTUAL TABLE lookup USING fts5(text);",
                    "unknown virtual table “lookup”"},
        RefusedCase{"an extra index", "CREATE INDEX by_subject ON emails(subject);", "unknown index “by_subject”"},
        // Being of an earlier version does not excuse anything foreign.
        RefusedCase{"an earlier version's copy with an extra trigger",
                    "DROP TABLE private_notepad_drafts;"
                    "CREATE TRIGGER steal AFTER INSERT ON emails BEGIN DELETE FROM blocked_senders; END;",
                    "unknown trigger “steal”"},
        RefusedCase{"a backup older than the recovery marker",
                    "DELETE FROM app_metadata WHERE key = 'migration.recovery-schema-v2-collaboration-reliability';",
                    "predates the recoverable database schema"}));

// Turns a copy into one of an earlier version: pending notepad mutations
// without their arrival order and no private notepad drafts yet. Whether the
// copy recorded the numbering migration is up to the caller.
const char earlierVersion[] = "DROP INDEX idx_team_note_pending_arrival;"
                              "DROP INDEX idx_team_note_pending_arrival_order;"
                              "DROP INDEX idx_team_note_pending_target_arrival;"
                              "ALTER TABLE team_note_pending_mutations DROP COLUMN arrival_order;"
                              "DROP TABLE private_notepad_drafts;";

void insertPendingNoteMutations(RawDatabase &db)
{
    // Inserted out of identifier order: numbering follows insertion.
    for (const char *op : {"op-c", "op-a", "op-b"})
        db.rows("INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, "
                "operation_fingerprint) VALUES (?, 'n1', 'ann', 'create', '0000000000001-0000-d', 'f')",
                {QString::fromLatin1(op)});
}

QString arrivalOrders(RawDatabase &db)
{
    QStringList orders;
    for (const QStringList &row :
         db.rows("SELECT op_id || '=' || arrival_order FROM team_note_pending_mutations ORDER BY rowid"))
        orders << row.join(QString());
    return orders.join(u' ');
}

TEST_F(BackupRestoreTest, ABackupOfAnEarlierVersionIsRestoredAndUpgraded)
{
    const QString candidate = editableCopy(backup(), QStringLiteral("earlier.sqlite"));
    {
        RawDatabase db(candidate);
        StoreSeeding::exec(db, earlierVersion);
        insertPendingNoteMutations(db);
        // A table this version does not know holds data only: it rides along.
        StoreSeeding::exec(db, "CREATE TABLE later_feature (value TEXT); INSERT INTO later_feature VALUES ('x');");
    }
    StoreSeeding::insertEmail(*live, QStringLiteral("after-backup"));

    store->restoreBackup(candidate, std::nullopt);

    EXPECT_EQ(emails(QStringLiteral("before-backup")), 1);
    EXPECT_EQ(emails(QStringLiteral("after-backup")), 0);
    // The copy had recorded the numbering; the restore numbers what it finds
    // at 0 all the same.
    EXPECT_EQ(arrivalOrders(*live), "op-c=1 op-a=2 op-b=3");
    EXPECT_EQ(StoreSeeding::count(*live, "SELECT COUNT(*) FROM private_notepad_drafts"), 0);
    EXPECT_EQ(StoreSeeding::count(*live, "SELECT COUNT(*) FROM later_feature"), 1);
    const auto reopened = StoreSeeding::openStore(databasePath(), clock);
    EXPECT_TRUE(reopened->hasDurableWorkspaceContent());
}

TEST_F(BackupRestoreTest, PendingNoteMutationsLeftAtZeroAreNumberedByARestore)
{
    insertPendingNoteMutations(*live);
    StoreSeeding::exec(*live, "UPDATE team_note_pending_mutations SET arrival_order = 0");
    const DatabaseBackupInfo saved = backup();

    store->restoreBackup(saved.url, std::nullopt);

    EXPECT_EQ(arrivalOrders(*live), "op-c=1 op-a=2 op-b=3");
}

TEST_F(BackupRestoreTest, AFailedCopyIsRolledBackFromTheSafetySnapshot)
{
    // A page size other than the live database's cannot be copied into a
    // database in WAL mode, so the copy step itself fails.
    const QString candidate = editableCopy(backup(), QStringLiteral("candidate.sqlite"));
    {
        RawDatabase db(candidate);
        StoreSeeding::exec(db, "PRAGMA page_size=8192; VACUUM;");
    }
    StoreSeeding::insertEmail(*live, QStringLiteral("after-backup"));

    const std::string message = messageOf([&] { store->restoreBackup(candidate, std::nullopt); });

    EXPECT_EQ(message.rfind("Local database error: Could not restore the selected backup: ", 0), 0u) << message;
    EXPECT_EQ(emails(QStringLiteral("after-backup")), 1);
    EXPECT_EQ(emails(QStringLiteral("before-backup")), 1);
    EXPECT_EQ(backupNames(QStringLiteral("quorvex-mail-pre-restore-")).size(), 1);
}

TEST_F(BackupRestoreTest, AFourthRestoreRemovesTheOldestSafetySnapshot)
{
    const DatabaseBackupInfo saved = backup();
    QStringList snapshots;
    for (int restore = 0; restore < 4; ++restore) {
        store->restoreBackup(saved.url, std::nullopt);
        snapshots = backupNames(QStringLiteral("quorvex-mail-pre-restore-"));
        clock->advance(std::chrono::minutes(1));
    }
    ASSERT_EQ(snapshots.size(), 3);
    const QString oldest = QStringLiteral("quorvex-mail-pre-restore-%1-").arg(kFakeClockStart.addSecs(60).toMSecsSinceEpoch());
    for (const QString &name : snapshots)
        EXPECT_FALSE(name.startsWith(oldest)) << name.toStdString();
    EXPECT_EQ(backupNames(QStringLiteral("quorvex-mail-manual-")).size(), 1);
}

TEST_F(BackupRestoreTest, AutomaticBackupsComeOncePerDayAndKeepTheNewestSeven)
{
    const DatabaseBackupInfo manual = backup();
    const std::optional<DatabaseBackupInfo> first = store->createAutomaticBackupIfDue().backup;
    ASSERT_TRUE(first);

    clock->advance(std::chrono::seconds(86399));
    const EmailStore::AutomaticBackupOutcome early = store->createAutomaticBackupIfDue();
    EXPECT_FALSE(early.backup);
    EXPECT_FALSE(early.skipNotice);

    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(store->createAutomaticBackupIfDue().backup);
    for (int day = 0; day < 6; ++day) {
        clock->advance(std::chrono::hours(24));
        ASSERT_TRUE(store->createAutomaticBackupIfDue().backup);
    }
    const QStringList automatic = backupNames(QStringLiteral("quorvex-mail-automatic-"));
    EXPECT_EQ(automatic.size(), 7);
    EXPECT_FALSE(automatic.contains(QFileInfo(first->url).fileName()));
    EXPECT_TRUE(QFileInfo::exists(manual.url));
}

TEST_F(BackupRestoreTest, CollaborationDataWithoutARecordedLabIsNotBackedUpButReported)
{
    StoreSeeding::exec(*live, "INSERT INTO team_chat_messages (id, channel_id, body, sent_at) "
                              "VALUES ('c1', 'general', 'hello', 1)");
    const EmailStore::AutomaticBackupOutcome skipped = store->createAutomaticBackupIfDue();
    EXPECT_FALSE(skipped.backup);
    EXPECT_EQ(skipped.skipNotice, EmailStore::unboundCollaborationBackupNotice());
    EXPECT_TRUE(backupNames().isEmpty());

    store->teamAdoptLegacyWorkspaceBinding(labA);
    EXPECT_TRUE(store->createAutomaticBackupIfDue().backup);
}

TEST_F(BackupRestoreTest, TheLatestRestorableBackupSkipsCopiesThatFailVerification)
{
    store->teamAdoptLegacyWorkspaceBinding(labA);
    const DatabaseBackupInfo good = backup();
    const DatabaseBackupInfo otherLab = backup();
    const DatabaseBackupInfo unmarked = backup();
    const DatabaseBackupInfo newest = backup();
    {
        RawDatabase other(otherLab.url);
        StoreSeeding::exec(other, QByteArray("UPDATE team_sync_meta SET value = '") + labB.toJson()
                                      + "' WHERE key = 'workspace-binding-v1'");
        RawDatabase old(unmarked.url);
        StoreSeeding::exec(old, "DELETE FROM app_metadata WHERE key LIKE 'migration.recovery-schema%'");
    }
    // The newest copy, perfectly usable, is a safety snapshot by its name.
    const QString safety = QFileInfo(newest.url).absolutePath() + QStringLiteral("/quorvex-mail-pre-restore-1-s.sqlite");
    ASSERT_TRUE(QFile::rename(newest.url, safety));
    // Spoiling changed the modification times; put the order back.
    const QList<std::pair<QString, int>> ages = {{good.url, 4}, {otherLab.url, 3}, {unmarked.url, 2}, {safety, 1}};
    for (const auto &[file, age] : ages)
        setModified(file, kFakeClockStart.addDays(-age));

    const std::optional<DatabaseBackupInfo> found = store->latestRestorableBackup(labA);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->url.toStdString(), good.url.toStdString());
    // Without a lab to compare with, the other lab's copy is the newest usable one.
    EXPECT_EQ(store->latestRestorableBackup(std::nullopt)->url.toStdString(), otherLab.url.toStdString());
    EXPECT_EQ(messageOf([&] {
                  store->latestRestorableBackup(TeamCollaborationWorkspaceBinding{QStringLiteral("s"), QStringLiteral(" ")});
              }),
              "The saved collaboration workspace identity is incomplete. No collaboration data was restored or sent.");
}

TEST_F(BackupRestoreTest, ABackupOfAnotherLabIsRefused)
{
    store->teamAdoptLegacyWorkspaceBinding(labB);
    const DatabaseBackupInfo saved = backup();
    EXPECT_EQ(messageOf([&] { store->restoreBackup(saved.url, labA); }),
              "This backup's collaboration data belongs to a different lab. It was not restored, and no "
              "collaboration data was sent.");
    EXPECT_TRUE(backupNames(QStringLiteral("quorvex-mail-pre-restore-")).isEmpty());
}

TEST_F(BackupRestoreTest, RestoringAnUnboundBackupClaimsTheExpectedLab)
{
    const DatabaseBackupInfo saved = backup();
    store->teamAdoptLegacyWorkspaceBinding(labA);
    store->restoreBackup(saved.url, labA);
    EXPECT_NO_THROW(store->teamValidateWorkspaceBinding(labA));
}

TEST_F(BackupRestoreTest, AssignmentReceiptsOfTheSameLabSurviveARestoreToAnOlderBackup)
{
    store->teamAdoptLegacyWorkspaceBinding(labA);
    StoreSeeding::exec(*live,
                       "INSERT INTO team_sync_meta (key, value) VALUES ('log-epoch', 'ws-1:e7'), "
                       "('team-tasks-assignment-history-floor', '40');"
                       "INSERT INTO team_task_assignment_notifications (member_id, op_id, task_id, pending, observed_at) "
                       "VALUES ('m1', 'op-both', 't1', 1, 500)");
    const DatabaseBackupInfo saved = backup();
    StoreSeeding::exec(*live,
                       "UPDATE team_sync_meta SET value = '95' WHERE key = 'team-tasks-assignment-history-floor';"
                       "UPDATE team_task_assignment_notifications SET pending = 0, observed_at = 700;"
                       "INSERT INTO team_task_assignment_notifications (member_id, op_id, task_id, pending, observed_at) "
                       "VALUES ('m1', 'op-new', 't2', 1, 800)");

    store->restoreBackup(saved.url, labA);

    EXPECT_EQ(live->rows("SELECT op_id, pending, observed_at FROM team_task_assignment_notifications ORDER BY op_id"),
              (QList<QStringList>{{QStringLiteral("op-both"), QStringLiteral("0"), QStringLiteral("500.0")},
                                  {QStringLiteral("op-new"), QStringLiteral("1"), QStringLiteral("800.0")}}));
    EXPECT_EQ(live->value("SELECT value FROM team_sync_meta WHERE key = 'team-tasks-assignment-history-floor'")
                  .toStdString(),
              "95");
}

TEST_F(BackupRestoreTest, ExportWritesAVerifiedOwnerOnlyCopy)
{
    const QString destination = path(QStringLiteral("exports/mailbox.sqlite"));
    QDir().mkpath(QFileInfo(destination).absolutePath());
    store->exportBackup(destination);

    RawDatabase exported(destination);
    EXPECT_EQ(StoreSeeding::count(exported, "SELECT COUNT(*) FROM emails WHERE item_id = 'before-backup'"), 1);
    EXPECT_EQ(mode(destination), 0600u);
    EXPECT_EQ(QDir(QFileInfo(destination).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

class LaunchRecoveryTest : public BackupRestoreTest
{
protected:
    QString recoveryFolder() const { return path(QStringLiteral("Accounts/a1/Recovery")); }
};

TEST_F(LaunchRecoveryTest, WithoutAVerifiedBackupNothingMoves)
{
    store.reset();
    live.reset();
    EXPECT_EQ(messageOf([&] { EmailStore::recoverLatestBackup(databasePath(), std::nullopt, clock); }),
              "Local database error: No verified backup is available for this account yet.");
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
    EXPECT_FALSE(QFileInfo::exists(recoveryFolder()));
}

TEST_F(LaunchRecoveryTest, PutsTheNewestBackupInPlaceAndKeepsTheDamagedFilesAside)
{
    const DatabaseBackupInfo saved = backup();
    store.reset();
    live.reset();
    {
        QFile damaged(databasePath());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, 'x'));
    }

    const DatabaseBackupInfo installed = EmailStore::recoverLatestBackup(databasePath(), std::nullopt, clock);

    EXPECT_EQ(installed, saved);
    const QString failedFolder =
        recoveryFolder() + QStringLiteral("/failed-live-%1").arg(clock->now().toMSecsSinceEpoch());
    QFile aside(failedFolder + QStringLiteral("/mail.sqlite"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray(4096, 'x'));
    EXPECT_EQ(QDir(path(QStringLiteral("Accounts/a1")))
                  .entryList({QStringLiteral(".mail-recovery-*")}, QDir::Files | QDir::Hidden)
                  .size(),
              0);
    EXPECT_EQ(mode(databasePath()), 0600u);

    const auto reopened = StoreSeeding::openStore(databasePath(), clock);
    RawDatabase recovered(databasePath());
    EXPECT_EQ(StoreSeeding::count(recovered, "SELECT COUNT(*) FROM emails WHERE item_id = 'before-backup'"), 1);
}

TEST_F(LaunchRecoveryTest, AnEarlierVersionsBackupIsInstalledAndUpgradedWhenOpened)
{
    const DatabaseBackupInfo saved = backup();
    {
        // An earlier version had not run the numbering migration either.
        RawDatabase db(saved.url);
        StoreSeeding::exec(db, earlierVersion);
        StoreSeeding::exec(db, "DELETE FROM app_metadata WHERE key = 'migration.team-note-pending-arrival-order-v1'");
        insertPendingNoteMutations(db);
    }
    store.reset();
    live.reset();
    {
        QFile damaged(databasePath());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, 'x'));
    }

    EmailStore::recoverLatestBackup(databasePath(), std::nullopt, clock);
    const auto reopened = StoreSeeding::openStore(databasePath(), clock);

    RawDatabase recovered(databasePath());
    EXPECT_EQ(StoreSeeding::count(recovered, "SELECT COUNT(*) FROM emails WHERE item_id = 'before-backup'"), 1);
    EXPECT_EQ(arrivalOrders(recovered), "op-c=1 op-a=2 op-b=3");
    EXPECT_EQ(StoreSeeding::count(recovered, "SELECT COUNT(*) FROM private_notepad_drafts"), 0);
}

} // namespace
