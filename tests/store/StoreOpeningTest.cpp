#include "QtPrinters.h"
#include "EmailStoreTestAccess.h"
#include "FakeClock.h"
#include "SchemaInspection.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using SchemaTesting::RawDatabase;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Every schema object with its SQL, and every app_metadata row: what a second
// opening must leave exactly as it was.
QList<QStringList> databaseShape(RawDatabase &db)
{
    QList<QStringList> shape = db.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    shape += db.rows("SELECT key, value FROM app_metadata ORDER BY key");
    shape += db.rows("SELECT kind, revision FROM classifier_training_state ORDER BY kind");
    return shape;
}

class StoreOpeningTest : public TempDirTest
{
protected:
    QString databasePath() const { return path(QStringLiteral("Accounts/account-1/mail.sqlite")); }
};

TEST_F(StoreOpeningTest, AFreshOpeningCreatesTheFullTextTablesAndTheyFindSubstrings)
{
    EmailStore store(databasePath(), true);
    EXPECT_TRUE(store.acceleratedTextSearchAvailable());
    EXPECT_EQ(store.startupBackupWarning(), std::nullopt);
    EXPECT_EQ(store.databaseURL(), QDir::cleanPath(databasePath()));
    EXPECT_EQ(store.attachmentFiles().rootDirectory, path(QStringLiteral("Accounts/account-1/Attachments")));

    RawDatabase raw(databasePath());
    const QSet<QString> tables = SchemaTesting::objectNames(raw, "table");
    EXPECT_TRUE(tables.contains(QStringLiteral("email_search")));
    EXPECT_TRUE(tables.contains(QStringLiteral("team_chat_search")));
    const QSet<QString> triggers = SchemaTesting::objectNames(raw, "trigger");
    for (const char *trigger : {"emails_search_insert", "emails_search_delete", "emails_search_update",
                                "team_chat_search_insert", "team_chat_search_delete", "team_chat_search_update",
                                "cleanup_todo_note_links", "email_ingestion_timestamp"})
        EXPECT_TRUE(triggers.contains(QLatin1String(trigger))) << trigger;
    EXPECT_EQ(raw.value("PRAGMA journal_mode"), QStringLiteral("wal"));

    // Trigram matching finds a fragment inside a word, and follows updates.
    ASSERT_EQ(raw.exec("INSERT INTO emails (item_id, subject, body) VALUES ('m1', 'Quarterly invoice', 'see attachment')"),
              QString());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM email_search WHERE email_search MATCH '\"voic\"'"), QStringLiteral("1"));
    ASSERT_EQ(raw.exec("UPDATE emails SET subject = 'Annual report' WHERE item_id = 'm1'"), QString());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM email_search WHERE email_search MATCH '\"voic\"'"), QStringLiteral("0"));
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM email_search WHERE email_search MATCH 'subject:\"nnual\"'"), QStringLiteral("1"));

    ASSERT_EQ(raw.exec("INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('c1', 'ch', 'Bring the centrifuge rotor', 1)"),
              QString());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM team_chat_search WHERE team_chat_search MATCH '\"trifug\"'"), QStringLiteral("1"));
    ASSERT_EQ(raw.exec("DELETE FROM team_chat_messages WHERE id = 'c1'"), QString());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM team_chat_search"), QStringLiteral("0"));
}

// The full opening runs again (the process cache is cleared between the
// two) and finds nothing to do.
TEST_F(StoreOpeningTest, ASecondOpeningChangesNothing)
{
    { EmailStore first(databasePath(), false); }
    RawDatabase raw(databasePath());
    const QList<QStringList> before = databaseShape(raw);
    ASSERT_GT(before.size(), 100);

    EmailStore::forgetPreparedDatabase(databasePath());
    { EmailStore second(databasePath(), false); }
    EXPECT_EQ(databaseShape(raw), before);
}

TEST_F(StoreOpeningTest, ExistingMailIsIndexedWhenTheFullTextTableIsMissing)
{
    { EmailStore first(databasePath(), false); }
    {
        RawDatabase raw(databasePath());
        ASSERT_EQ(raw.exec("DROP TRIGGER emails_search_insert; DROP TRIGGER emails_search_delete; "
                           "DROP TRIGGER emails_search_update; DROP TABLE email_search;"
                           "INSERT INTO emails (item_id, subject) VALUES ('m1', 'Cryostat booking')"),
                  QString());
    }
    EmailStore::forgetPreparedDatabase(databasePath());
    EmailStore second(databasePath(), false);
    EXPECT_TRUE(second.acceleratedTextSearchAvailable());
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM email_search WHERE email_search MATCH '\"ostat\"'"), QStringLiteral("1"));
}

TEST_F(StoreOpeningTest, AForeignTableNamedLikeTheIndexTurnsAcceleratedSearchOffAndIsLeftAlone)
{
    {
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        RawDatabase raw(databasePath());
        ASSERT_EQ(raw.exec("CREATE TABLE email_search (anything TEXT); INSERT INTO email_search VALUES ('kept')"), QString());
    }
    EmailStore store(databasePath(), false);
    EXPECT_FALSE(store.acceleratedTextSearchAvailable());
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.value("SELECT anything FROM email_search"), QStringLiteral("kept"));
    EXPECT_FALSE(SchemaTesting::objectNames(raw, "trigger").contains(QStringLiteral("emails_search_insert")));
    // The chat index does not depend on it.
    EXPECT_TRUE(SchemaTesting::objectNames(raw, "table").contains(QStringLiteral("team_chat_search")));
}

struct FolderCase
{
    const char *databaseRelativePath;
    const char *folder;
    int expectedMode; // -1: left as created (0755 under the test umask)
};

TEST_F(StoreOpeningTest, OwnerOnlyPermissionsOnOurFoldersAndTheDatabaseFiles)
{
    const mode_t previous = ::umask(022);
    const FolderCase cases[] = {
        {"Accounts/a1/mail.sqlite", "Accounts/a1", 0700},
        {"QuorvexMail/mail.sqlite", "QuorvexMail", 0700},
        {"Elsewhere/mail.sqlite", "Elsewhere", 0755},
    };
    for (const FolderCase &c : cases) {
        const QString databasePath = path(QLatin1String(c.databaseRelativePath));
        EmailStore store(databasePath, false);
        EXPECT_EQ(modeOf(path(QLatin1String(c.folder))), c.expectedMode) << c.folder;
        // The WAL companions exist while the connection is open.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            EXPECT_TRUE(QFileInfo::exists(databasePath + QLatin1String(suffix))) << c.databaseRelativePath << suffix;
            EXPECT_EQ(modeOf(databasePath + QLatin1String(suffix)), 0600) << c.databaseRelativePath << suffix;
        }
    }
    // The folder named "Accounts" itself is not ours to restrict.
    EXPECT_EQ(modeOf(path(QStringLiteral("Accounts"))), 0755);
    ::umask(previous);
}

struct DamagedFileCase
{
    const char *name;
    std::function<QByteArray(const QString &)> makeFile; // writes the file, returns its bytes
    const char *expectedMessageStart;
};

QByteArray writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real database whose index b-tree page was overwritten: the file opens,
// but quick_check reports the damage.
QByteArray corruptDatabase(const QString &path)
{
    {
        RawDatabase raw(path);
        raw.exec("PRAGMA page_size=4096; CREATE TABLE t (v TEXT); CREATE INDEX t_v ON t(v);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO t SELECT printf('row %05d', i) FROM n;");
    }
    QByteArray bytes = readFile(path);
    // Page 3 onwards holds table and index pages; scramble a stretch of
    // cells in the middle of the file without touching the header page.
    for (qsizetype i = 4 * 4096 + 200; i < 4 * 4096 + 1200; ++i)
        bytes[i] = char(0x5a);
    return writeFile(path, bytes);
}

TEST_F(StoreOpeningTest, ADamagedFileFailsToOpenAndIsLeftInPlaceUntouched)
{
    const DamagedFileCase cases[] = {
        {"not a database", [](const QString &p) { return writeFile(p, QByteArray(8192, 'x')); },
         "Local database error: Could not verify the database while opening the local mailbox: file is not a database"},
        {"corrupt database", corruptDatabase,
         "Local database error: Database integrity check failed while opening the local mailbox: "},
    };
    for (const DamagedFileCase &c : cases) {
        const QString file = path(QStringLiteral("%1/mail.sqlite").arg(QLatin1String(c.name)));
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QByteArray original = c.makeFile(file);
        ASSERT_FALSE(original.isEmpty()) << c.name;
        try {
            EmailStore store(file, true);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const StoreError &error) {
            EXPECT_TRUE(error.localizedDescription().startsWith(QLatin1String(c.expectedMessageStart)))
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(readFile(file), original) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath() + QStringLiteral("/Backups"))) << c.name;
    }
}

TEST_F(StoreOpeningTest, TheIntegritySentenceEndsWithTheRestoreAdvice)
{
    const QString file = path(QStringLiteral("mail.sqlite"));
    corruptDatabase(file);
    try {
        EmailStore store(file, false);
        ADD_FAILURE() << "opened";
    } catch (const StoreError &error) {
        EXPECT_TRUE(error.message().endsWith(
            QStringLiteral(". A verified account backup may be restored from Settings → Advanced.")))
            << error.what();
    }
}

// Later openings in this process skip the checks and migrations; a file
// renamed into place, or one the cache was told to forget, gets them again.
TEST_F(StoreOpeningTest, OpensTheSameFileCheaplyUntilItIsReplacedOrForgotten)
{
    { EmailStore first(databasePath(), false); }
    const auto removeMarker = [&] {
        RawDatabase raw(databasePath());
        ASSERT_EQ(raw.exec("DELETE FROM app_metadata WHERE key = 'migration.team-outbox-failure-v1'"), QString());
    };
    const auto markerPresent = [&] {
        RawDatabase raw(databasePath());
        return raw.value("SELECT COUNT(*) FROM app_metadata WHERE key = 'migration.team-outbox-failure-v1'")
               == QLatin1String("1");
    };

    removeMarker();
    { EmailStore cached(databasePath(), false); }
    EXPECT_FALSE(markerPresent()) << "a cached opening ran the migrations";

    EmailStore::forgetPreparedDatabase(databasePath());
    { EmailStore full(databasePath(), false); }
    EXPECT_TRUE(markerPresent());

    // Another file renamed over the database: a new inode, so a full opening.
    const QString replacement = path(QStringLiteral("Accounts/account-1/replacement.sqlite"));
    {
        RawDatabase raw(replacement);
        ASSERT_EQ(raw.exec("CREATE TABLE leftover (v)"), QString());
    }
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(databasePath() + QLatin1String(suffix));
    ASSERT_EQ(::rename(replacement.toLocal8Bit().constData(), databasePath().toLocal8Bit().constData()), 0);
    EmailStore reopened(databasePath(), false);
    EXPECT_TRUE(markerPresent());
    EXPECT_TRUE(reopened.acceleratedTextSearchAvailable());
}

TEST_F(StoreOpeningTest, TheDefaultAttachmentRemoverDeletesOnlyTheCopyFolderBelowTheRoot)
{
    EmailStore store(databasePath(), false);
    const QString root = store.attachmentFiles().rootDirectory;
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/copy-1")));
    writeFile(root + QStringLiteral("/copy-1/report.pdf"), "pdf");

    store.removeAttachmentFile(QStringLiteral("copy-1/report.pdf"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/copy-1")));
    EXPECT_TRUE(QFileInfo::exists(root));
    EXPECT_NO_THROW(store.removeAttachmentFile(QStringLiteral("copy-1/report.pdf"))) << "absent is no failure";

    for (const char *invalid : {"../mail.sqlite", "copy/../../x", "/etc/passwd", "", "./copy", "a//b"})
        EXPECT_THROW(store.removeAttachmentFile(QLatin1String(invalid)), AttachmentFileError) << invalid;
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
}

TEST_F(StoreOpeningTest, ACallerSuppliedRemoverIsUsedUnchanged)
{
    QStringList removed;
    EmailStore store(databasePath(), false, [&removed](const QString &relPath) { removed.append(relPath); });
    store.removeAttachmentFile(QStringLiteral("../anything"));
    EXPECT_EQ(removed, QStringList{QStringLiteral("../anything")});
}

} // namespace
