#include "FakeClock.h"
#include "StoreSeeding.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

using SchemaTesting::RawDatabase;

namespace {

class BackupFilesTest : public TempDirTest
{
protected:
    QString databasePath() const { return path(QStringLiteral("mail.sqlite")); }
    QString backupsPath(const QString &name = QString()) const
    {
        return path(QStringLiteral("Backups")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }

    // A file in the backup folder with the given modification time.
    void touch(const QString &name, const QDateTime &modified, const QByteArray &content = "x")
    {
        QDir().mkpath(backupsPath());
        QFile file(backupsPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Written out first: a later flush would move the time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QStringList backupNames()
    {
        QStringList names;
        for (const DatabaseBackupInfo &backup : EmailStore::backupFiles(databasePath()))
            names << QFileInfo(backup.url).fileName();
        return names;
    }

    static std::string joined(const QStringList &names) { return names.join(QStringLiteral(", ")).toStdString(); }

    QStringList filesInBackupFolder() const
    {
        return QDir(backupsPath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(BackupFilesTest, ListsOnlyVisibleBackupNamesNewestFirst)
{
    touch(QStringLiteral("quorvex-mail-manual-1-a.sqlite"), kFakeClockStart.addSecs(10), "12345");
    touch(QStringLiteral("quorvex-mail-automatic-2-b.sqlite"), kFakeClockStart.addSecs(30));
    touch(QStringLiteral("quorvex-mail-pre-restore-3-c.sqlite"), kFakeClockStart.addSecs(20));
    // None of these is a backup.
    touch(QStringLiteral("other-4-d.sqlite"), kFakeClockStart.addSecs(40));
    touch(QStringLiteral("quorvex-mail-manual-5-e.db"), kFakeClockStart.addSecs(40));
    touch(QStringLiteral("quorvex-mail-automatic-2-b.sqlite-wal"), kFakeClockStart.addSecs(40));
    touch(QStringLiteral(".quorvex-mail-manual-6-f.sqlite"), kFakeClockStart.addSecs(40));
    QDir().mkpath(backupsPath(QStringLiteral("quorvex-mail-manual-7-folder.sqlite")));

    const QList<DatabaseBackupInfo> backups = EmailStore::backupFiles(databasePath());
    EXPECT_EQ(joined(backupNames()),
              "quorvex-mail-automatic-2-b.sqlite, quorvex-mail-pre-restore-3-c.sqlite, quorvex-mail-manual-1-a.sqlite");
    ASSERT_EQ(backups.size(), 3);
    EXPECT_EQ(backups.last().byteCount, 5);
    EXPECT_EQ(backups.last().createdAt.toMSecsSinceEpoch(), kFakeClockStart.addSecs(10).toMSecsSinceEpoch());
    EXPECT_EQ(backups.last().id().toStdString(), backupsPath(QStringLiteral("quorvex-mail-manual-1-a.sqlite")).toStdString());
}

TEST_F(BackupFilesTest, NoBackupFolderMeansNoBackupsAndAnAutomaticOneIsDue)
{
    EXPECT_TRUE(EmailStore::backupFiles(databasePath()).isEmpty());
    EXPECT_TRUE(EmailStore::automaticBackupIsDue(databasePath(), kFakeClockStart));
}

struct DueCase
{
    const char *description;
    QList<std::pair<const char *, qint64>> backups; // name, age in seconds
    bool due;
};

class AutomaticBackupDueTest : public BackupFilesTest, public ::testing::WithParamInterface<DueCase>
{
};

TEST_P(AutomaticBackupDueTest, DependsOnlyOnTheNewestAutomaticBackup)
{
    for (const auto &[name, age] : GetParam().backups)
        touch(QString::fromLatin1(name), kFakeClockStart.addSecs(-age));
    EXPECT_EQ(EmailStore::automaticBackupIsDue(databasePath(), kFakeClockStart), GetParam().due) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticBackupDueTest,
    ::testing::Values(
        DueCase{"only manual and pre-restore backups",
                {{"quorvex-mail-manual-1-a.sqlite", 10}, {"quorvex-mail-pre-restore-1-b.sqlite", 10}},
                true},
        DueCase{"23 hours 59 minutes old", {{"quorvex-mail-automatic-1-a.sqlite", 86340}}, false},
        DueCase{"one second short of a day", {{"quorvex-mail-automatic-1-a.sqlite", 86399}}, false},
        DueCase{"exactly a day old", {{"quorvex-mail-automatic-1-a.sqlite", 86400}}, true},
        DueCase{"an older automatic backup does not count once a fresh one exists",
                {{"quorvex-mail-automatic-1-a.sqlite", 200000}, {"quorvex-mail-automatic-2-b.sqlite", 60}},
                false}));

struct RotationCase
{
    int keeping;
    int automaticLeft;
};

class BackupRotationTest : public BackupFilesTest, public ::testing::WithParamInterface<RotationCase>
{
};

TEST_P(BackupRotationTest, RemovesTheOldestAutomaticBackupsOnly)
{
    // Nine automatic backups, one a day, with a stale -wal companion on the
    // oldest; two manual backups and four safety snapshots older than all.
    for (int day = 0; day < 9; ++day)
        touch(QStringLiteral("quorvex-mail-automatic-%1-x.sqlite").arg(day), kFakeClockStart.addDays(day));
    touch(QStringLiteral("quorvex-mail-automatic-0-x.sqlite-wal"), kFakeClockStart);
    touch(QStringLiteral("quorvex-mail-manual-1-m.sqlite"), kFakeClockStart.addDays(-30));
    touch(QStringLiteral("quorvex-mail-manual-2-m.sqlite"), kFakeClockStart.addDays(-29));
    for (int i = 0; i < 4; ++i)
        touch(QStringLiteral("quorvex-mail-pre-restore-%1-p.sqlite").arg(i), kFakeClockStart.addDays(-20 + i));

    EmailStore::rotateBackups(databasePath(), GetParam().keeping);

    QStringList expected;
    for (int day = 8; day > 8 - GetParam().automaticLeft; --day)
        expected << QStringLiteral("quorvex-mail-automatic-%1-x.sqlite").arg(day);
    for (int i = 3; i >= 0; --i)
        expected << QStringLiteral("quorvex-mail-pre-restore-%1-p.sqlite").arg(i);
    expected << QStringLiteral("quorvex-mail-manual-2-m.sqlite") << QStringLiteral("quorvex-mail-manual-1-m.sqlite");
    EXPECT_EQ(joined(backupNames()), joined(expected));
    EXPECT_EQ(QFileInfo::exists(backupsPath(QStringLiteral("quorvex-mail-automatic-0-x.sqlite-wal"))),
              GetParam().automaticLeft == 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupRotationTest,
                         ::testing::Values(RotationCase{7, 7}, RotationCase{0, 1}, RotationCase{20, 9}));

TEST_F(BackupFilesTest, SafetySnapshotRotationKeepsTheNewestThreeAndNothingElseMoves)
{
    for (int i = 0; i < 5; ++i)
        touch(QStringLiteral("quorvex-mail-pre-restore-%1-p.sqlite").arg(i), kFakeClockStart.addSecs(i));
    touch(QStringLiteral("quorvex-mail-automatic-1-a.sqlite"), kFakeClockStart.addDays(-3));
    touch(QStringLiteral("quorvex-mail-manual-1-m.sqlite"), kFakeClockStart.addDays(-4));

    EmailStore::rotateSafetyBackups(databasePath(), 3);

    EXPECT_EQ(joined(backupNames()),
              "quorvex-mail-pre-restore-4-p.sqlite, quorvex-mail-pre-restore-3-p.sqlite, "
              "quorvex-mail-pre-restore-2-p.sqlite, quorvex-mail-automatic-1-a.sqlite, quorvex-mail-manual-1-m.sqlite");
}

TEST_F(BackupFilesTest, ABackupIsOneOwnerOnlySelfContainedFileNamedAfterItsKindTimeAndUuid)
{
    const auto clock = std::make_shared<FakeClock>(kFakeClockStart);
    const auto store = StoreSeeding::openStore(databasePath(), clock);
    {
        RawDatabase live(databasePath());
        StoreSeeding::insertEmail(live, QStringLiteral("m1"));
    }

    const DatabaseBackupInfo backup = store->createBackup();

    const QString name = QFileInfo(backup.url).fileName();
    const QRegularExpression pattern(QStringLiteral("^quorvex-mail-manual-%1-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                                    "[0-9a-f]{4}-[0-9a-f]{12}\\.sqlite$")
                                         .arg(kFakeClockStart.toMSecsSinceEpoch()));
    EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(QFileInfo(backup.url).absolutePath().toStdString(), backupsPath().toStdString());
    EXPECT_EQ(backup.createdAt.toMSecsSinceEpoch(), kFakeClockStart.toMSecsSinceEpoch());
    EXPECT_EQ(EmailStore::backupFiles(databasePath()), QList<DatabaseBackupInfo>{backup});

    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(backup.url).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(backup.byteCount, qint64(status.st_size));

    // Rollback-journal mode in the header (bytes 18 and 19 are 1, WAL is 2),
    // so the copy never needs -wal or -shm files.
    QFile file(backup.url);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(20);
    EXPECT_EQ(header.at(18), 1);
    EXPECT_EQ(header.at(19), 1);
    EXPECT_EQ(joined(filesInBackupFolder()), name.toStdString());

    RawDatabase copy(backup.url);
    EXPECT_EQ(copy.value("SELECT item_id FROM emails").toStdString(), "m1");
}

TEST_F(BackupFilesTest, RotationOfRealBackupsLeavesNoCompanionFiles)
{
    const auto clock = std::make_shared<FakeClock>(kFakeClockStart);
    const auto store = StoreSeeding::openStore(databasePath(), clock);
    for (int day = 0; day < 9; ++day) {
        ASSERT_TRUE(store->createAutomaticBackupIfDue().backup.has_value());
        // Looking for a restorable backup opens every copy read-only, which
        // would leave -wal and -shm files beside a copy in WAL mode.
        ASSERT_TRUE(store->latestRestorableBackup(std::nullopt).has_value());
        clock->advance(std::chrono::hours(24));
    }
    const QStringList files = filesInBackupFolder();
    EXPECT_EQ(files.size(), 7) << joined(files);
    EXPECT_TRUE(files.filter(QRegularExpression(QStringLiteral("-(wal|shm)$"))).isEmpty()) << joined(files);
}

TEST_F(BackupFilesTest, CopyingOntoAnExistingFileFailsAndLeavesItAlone)
{
    const auto store = StoreSeeding::openStore(databasePath());
    RawDatabase live(databasePath());
    const QString target = path(QStringLiteral("taken.sqlite"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();

    try {
        EmailStore::copyDatabase(live.handle(), target, QStringLiteral("create a local backup"));
        FAIL() << "copy over an existing file succeeded";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message().toStdString(), "could not securely create taken.sqlite: File exists");
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
}

struct MarkerCase
{
    const char *description;
    const char *setup;
    bool restorable;
};

class RecoveryMarkerTest : public BackupFilesTest, public ::testing::WithParamInterface<MarkerCase>
{
};

TEST_P(RecoveryMarkerTest, OnlyTheRecordedMarkerMakesACopyRestorable)
{
    RawDatabase db(path(QStringLiteral("candidate.sqlite")));
    StoreSeeding::exec(db, GetParam().setup);
    if (GetParam().restorable) {
        EXPECT_NO_THROW(EmailStore::assertRecoverySchema(db.handle())) << GetParam().description;
        return;
    }
    try {
        EmailStore::assertRecoverySchema(db.handle());
        FAIL() << GetParam().description;
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message().toStdString(), "This backup predates the recoverable database schema and cannot "
                                                 "be restored safely by this version.");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryMarkerTest,
    ::testing::Values(
        MarkerCase{"no metadata table", "CREATE TABLE other (x)", false},
        MarkerCase{"no marker row", "CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)", false},
        MarkerCase{"marker not set to 1",
                   "CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                   "INSERT INTO app_metadata VALUES ('migration.recovery-schema-v2-collaboration-reliability', '0')",
                   false},
        MarkerCase{"marker recorded",
                   "CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                   "INSERT INTO app_metadata VALUES ('migration.recovery-schema-v2-collaboration-reliability', '1')",
                   true}));

class ExportInstallTest : public BackupFilesTest
{
protected:
    void SetUp() override
    {
        BackupFilesTest::SetUp();
        write(staged(), "new backup bytes");
        write(destination(), "old export");
    }

    QString staged() const { return path(QStringLiteral("staged.sqlite")); }
    QString destination() const { return path(QStringLiteral("out/export.sqlite")); }

    static void write(const QString &file, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    static QByteArray read(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
    }

    QStringList filesBesideDestination() const
    {
        return QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(ExportInstallTest, ReplacesTheDestinationWithAnOwnerOnlyCopy)
{
    EmailStore::installExportSnapshot(staged(), destination());

    EXPECT_EQ(read(destination()), QByteArray("new backup bytes"));
    EXPECT_EQ(joined(filesBesideDestination()), "export.sqlite");
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(destination()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ExportInstallTest, AFileSwappedInBeforeTheRenameIsDetectedAndNothingIsInstalled)
{
    QString seenTemporary;
    try {
        EmailStore::installExportSnapshot(staged(), destination(), [&](const QString &temporary) {
            seenTemporary = temporary;
            QFile::remove(temporary);
            write(temporary, "planted");
        });
        FAIL() << "a swapped file was installed";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message().toStdString(), "the export staging file changed before installation");
    }
    EXPECT_TRUE(QFileInfo(seenTemporary).fileName().startsWith(QLatin1String(".export.sqlite.")));
    EXPECT_EQ(read(destination()), QByteArray("old export"));
    EXPECT_EQ(joined(filesBesideDestination()), "export.sqlite");
}

TEST_F(ExportInstallTest, AMissingStagedFileLeavesTheDestinationUntouched)
{
    QFile::remove(staged());
    try {
        EmailStore::installExportSnapshot(staged(), destination());
        FAIL() << "installed a missing file";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message().toStdString(), "could not open the staged export: No such file or directory");
    }
    EXPECT_EQ(read(destination()), QByteArray("old export"));
    EXPECT_EQ(joined(filesBesideDestination()), "export.sqlite");
}

} // namespace
