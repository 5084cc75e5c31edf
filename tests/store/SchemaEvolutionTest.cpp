#include "QtPrinters.h"
#include "SchemaInspection.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using SchemaTesting::RawDatabase;

namespace {

// A database as an older build left it: tables without the columns that came
// later, legacy values the migrations convert, and no migration records.
const char olderDatabase[] = R"sql(
CREATE TABLE emails (
    item_id TEXT PRIMARY KEY, change_key TEXT NOT NULL DEFAULT '', subject TEXT NOT NULL DEFAULT '',
    from_name TEXT NOT NULL DEFAULT '', from_email TEXT NOT NULL DEFAULT '',
    recipients TEXT NOT NULL DEFAULT '', date_received REAL, is_read INTEGER NOT NULL DEFAULT 0,
    has_attachments INTEGER NOT NULL DEFAULT 0, is_outgoing INTEGER NOT NULL DEFAULT 0,
    body TEXT NOT NULL DEFAULT '', category TEXT, ai_status TEXT NOT NULL DEFAULT 'pending',
    ai_error TEXT, updated_at REAL, spam_score REAL);
CREATE TABLE email_tags (
    email_id TEXT NOT NULL, tag TEXT NOT NULL, source TEXT NOT NULL DEFAULT 'ai', confidence REAL,
    strength TEXT, reason TEXT, created_at REAL, PRIMARY KEY (email_id, tag));
CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE team_outbox (
    op_id TEXT PRIMARY KEY, payload BLOB NOT NULL, created_at REAL NOT NULL,
    enqueue_order INTEGER NOT NULL DEFAULT 0);
CREATE TABLE grants (
    id TEXT PRIMARY KEY, title TEXT NOT NULL, funder TEXT NOT NULL DEFAULT '', program TEXT,
    start_month TEXT NOT NULL DEFAULT '', end_month TEXT NOT NULL DEFAULT '',
    amount TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'active',
    person_ids TEXT NOT NULL DEFAULT '', created_at REAL, updated_at REAL);
CREATE TABLE grant_person_assignments (
    id TEXT PRIMARY KEY, grant_id TEXT NOT NULL, person_id TEXT NOT NULL,
    position TEXT NOT NULL DEFAULT '', salary_group TEXT NOT NULL DEFAULT '', effort_percent INTEGER,
    start_day TEXT, end_day TEXT, created_at REAL, updated_at REAL);

INSERT INTO emails (item_id, subject, body, category, updated_at, spam_score, date_received)
VALUES ('m1', 'Invoice', '', 'Invoices', 50, 0.9, 1000),
       ('m2', 'Flights', 'Your booking', 'Travel', NULL, 0.5, NULL);
INSERT INTO email_tags (email_id, tag, source) VALUES ('m1', 'Invoices', 'removed');
INSERT INTO team_outbox (op_id, payload, created_at, enqueue_order) VALUES
    ('op-a', CAST('{"kind":"create","entity":"chatMessage","fields":{"rootId":"","channelId":"ch-9"}}' AS BLOB), 1, 0),
    ('op-b', CAST('{"kind":"add","entity":"chatReaction","fields":{"messageId":"msg-3"}}' AS BLOB), 2, 5),
    ('op-c', CAST('not json' AS BLOB), 3, 0);
INSERT INTO grants (id, title, person_ids, updated_at) VALUES
    ('g1', 'First', 'p1, p2,', 100),
    ('g2', 'Second', 'p3', NULL),
    ('g3', 'Third', '  ', 7);
INSERT INTO grant_person_assignments (id, grant_id, person_id) VALUES ('existing', 'g2', 'p3');
)sql";

class SchemaEvolutionTest : public TempDirTest
{
protected:
    QString databasePath(const QString &name = QStringLiteral("mail")) const
    {
        return path(QStringLiteral("Accounts/a/%1.sqlite").arg(name));
    }

    void createOlderDatabase(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        RawDatabase raw(file);
        ASSERT_EQ(raw.exec(olderDatabase), QString());
    }

    void expectMigratedOnce(RawDatabase &raw)
    {
        // Every column a new database has.
        const QString fresh = path(QStringLiteral("fresh/mail.sqlite"));
        { EmailStore store(fresh, false); }
        RawDatabase freshDb(fresh);
        for (const char *table : {"emails", "team_outbox", "grants"}) {
            const QStringList expected = SchemaTesting::columnsOf(freshDb, QLatin1String(table));
            QStringList actual = SchemaTesting::columnsOf(raw, QLatin1String(table));
            for (const QString &column : expected)
                EXPECT_TRUE(actual.contains(column)) << table << ": " << column.toStdString();
        }
        // Every migration recorded, once.
        EXPECT_EQ(raw.rows("SELECT key FROM app_metadata ORDER BY key"),
                  freshDb.rows("SELECT key FROM app_metadata ORDER BY key"));

        // Outbox: numbered after the largest order, in rowid order; dependencies
        // read from the envelope; chat operations wait for the channel lifecycle.
        EXPECT_EQ(raw.rows("SELECT op_id, enqueue_order, is_entity_create, dependency_entity_id, "
                           "requires_channel_lifecycle FROM team_outbox ORDER BY rowid"),
                  (QList<QStringList>{{"op-a", "6", "1", "ch-9", "1"},
                                      {"op-b", "5", "0", "msg-3", "1"},
                                      {"op-c", "7", "0", "", "1"}}));
        // Legacy category: a tag, unless the user removed that tag; cleared either way.
        EXPECT_EQ(raw.rows("SELECT email_id, tag, source FROM email_tags ORDER BY email_id"),
                  (QList<QStringList>{{"m1", "Invoices", "removed"}, {"m2", "Travel", "ai"}}));
        EXPECT_EQ(raw.value("SELECT COUNT(*) FROM emails WHERE category IS NOT NULL"), QStringLiteral("0"));
        // Columns added late get the values of their rules.
        EXPECT_EQ(raw.rows("SELECT item_id, spam_suspected, COALESCE(body_fetched_at, 'NULL'), ingested_at, "
                           "folder IS NULL, conversation_id FROM emails ORDER BY item_id"),
                  (QList<QStringList>{{"m1", "1", "NULL", "1000.0", "1", ""}, {"m2", "0", "1.0", "0.0", "1", ""}}));
        // Grant personnel moved into assignments, without duplicates.
        EXPECT_EQ(raw.rows("SELECT id, grant_id, person_id, created_at FROM grant_person_assignments ORDER BY id"),
                  (QList<QStringList>{{"existing", "g2", "p3", "NULL"},
                                      {"legacy:6731:7031", "g1", "p1", "100.0"},
                                      {"legacy:6731:7032", "g1", "p2", "100.0"}}));
        // Emptied where it named someone; a blank value is left as it was.
        EXPECT_EQ(raw.value("SELECT group_concat(person_ids, '|') FROM grants"), QStringLiteral("||  "));
    }
};

TEST_F(SchemaEvolutionTest, AnOlderDatabaseGetsItsMissingColumnsAndMigrationsExactlyOnce)
{
    createOlderDatabase(databasePath());
    { EmailStore store(databasePath(), false); }
    RawDatabase raw(databasePath());
    expectMigratedOnce(raw);

    // A row that a migration would have changed, added after it ran: a full
    // second opening leaves it alone, because every migration is recorded.
    ASSERT_EQ(raw.exec("INSERT INTO team_outbox (op_id, payload, created_at) VALUES ('op-d', CAST('{}' AS BLOB), 4);"
                       "UPDATE team_outbox SET requires_channel_lifecycle = 0 WHERE op_id = 'op-d';"
                       "UPDATE grants SET person_ids = 'p9' WHERE id = 'g3';"),
              QString());
    const QList<QStringList> schemaBefore = raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    EmailStore::forgetPreparedDatabase(databasePath());
    { EmailStore again(databasePath(), false); }
    EXPECT_EQ(raw.rows("SELECT enqueue_order, requires_channel_lifecycle FROM team_outbox WHERE op_id = 'op-d'"),
              (QList<QStringList>{{"0", "0"}}));
    EXPECT_EQ(raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), schemaBefore);
    // The personnel conversion is not keyed: it runs at every full opening.
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM grant_person_assignments WHERE grant_id = 'g3'"), QStringLiteral("1"));
}

// Two connections opening the same older file at the same moment: both
// succeed, and every column and migration is applied once.
TEST_F(SchemaEvolutionTest, TwoConnectionsOpeningAnOlderDatabaseTogetherApplyEachStepOnce)
{
    for (int round = 0; round < 4; ++round) {
        const QString file = databasePath(QStringLiteral("concurrent-%1").arg(round));
        createOlderDatabase(file);
        std::latch start(2);
        QString failures[2];
        const auto open = [&](int index) {
            start.arrive_and_wait();
            try {
                EmailStore store(file, false);
            } catch (const std::exception &error) {
                failures[index] = QString::fromUtf8(error.what());
            }
        };
        std::thread first(open, 0);
        std::thread second(open, 1);
        first.join();
        second.join();
        EXPECT_EQ(failures[0], QString()) << "round " << round;
        EXPECT_EQ(failures[1], QString()) << "round " << round;
        RawDatabase raw(file);
        expectMigratedOnce(raw);
    }
}

class MigrationDriverTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        raw = std::make_unique<RawDatabase>(path(QStringLiteral("driver.sqlite")));
        ASSERT_EQ(raw->exec("PRAGMA journal_mode=WAL; CREATE TABLE app_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                            "CREATE TABLE t (v INTEGER);"),
                  QString());
    }

    QString recorded(const char *key)
    {
        return raw->value("SELECT COUNT(*) FROM app_metadata WHERE key = ?", {QLatin1String(key)});
    }

    std::unique_ptr<RawDatabase> raw;
};

TEST_F(MigrationDriverTest, RunsABodyOnceAndRecordsItWithTheBody)
{
    int runs = 0;
    for (int i = 0; i < 2; ++i)
        EmailStore::runInitializationMigration(raw->handle(), QStringLiteral("migration.test-v1"), [&](sqlite3 *db) {
            ++runs;
            EmailStore::run(db, "INSERT INTO t VALUES (1)");
        });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(recorded("migration.test-v1"), QStringLiteral("1"));
    EXPECT_EQ(raw->value("SELECT value FROM app_metadata WHERE key = 'migration.test-v1'"), QStringLiteral("1"));
}

// A recorded migration does not even begin a transaction: it passes while
// another connection holds the write lock, where an unrecorded one fails.
TEST_F(MigrationDriverTest, ARecordedMigrationTakesNoLock)
{
    ASSERT_EQ(raw->exec("INSERT INTO app_metadata VALUES ('migration.done', '1')"), QString());
    RawDatabase locker(path(QStringLiteral("driver.sqlite")));
    ASSERT_EQ(locker.exec("BEGIN IMMEDIATE"), QString());
    sqlite3_busy_timeout(raw->handle(), 0);

    EXPECT_NO_THROW(EmailStore::runInitializationMigration(raw->handle(), QStringLiteral("migration.done"),
                                                           "INSERT INTO t VALUES (1)"));
    try {
        EmailStore::runInitializationMigration(raw->handle(), QStringLiteral("migration.pending"), "INSERT INTO t VALUES (1)");
        ADD_FAILURE() << "ran against a held write lock";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("migration migration.pending failed: database is locked"));
    }
    locker.exec("ROLLBACK");
}

struct FailingMigrationCase
{
    const char *name;
    std::function<void(sqlite3 *)> run;
    const char *expectedMessage; // nullptr: the body's own error passes unchanged
};

TEST_F(MigrationDriverTest, AFailingMigrationLeavesNoRecordAndNoPartialChange)
{
    struct BodyFailure : std::runtime_error
    {
        BodyFailure() : std::runtime_error("body") {}
    };
    const FailingMigrationCase cases[] = {
        {"script",
         [](sqlite3 *db) {
             EmailStore::runInitializationMigration(db, QStringLiteral("migration.k"),
                                                    "INSERT INTO t VALUES (1); INSERT INTO nowhere VALUES (2);");
         },
         "migration migration.k failed: no such table: nowhere"},
        {"body",
         [](sqlite3 *db) {
             EmailStore::runInitializationMigration(db, QStringLiteral("migration.k"), [](sqlite3 *c) {
                 EmailStore::run(c, "INSERT INTO t VALUES (1)");
                 throw BodyFailure();
             });
         },
         nullptr},
    };
    for (const FailingMigrationCase &c : cases) {
        try {
            c.run(raw->handle());
            ADD_FAILURE() << c.name << ": succeeded";
        } catch (const StoreError &error) {
            ASSERT_NE(c.expectedMessage, nullptr) << c.name << ": " << error.what();
            EXPECT_EQ(error.message(), QLatin1String(c.expectedMessage)) << c.name;
        } catch (const BodyFailure &) {
            EXPECT_EQ(c.expectedMessage, nullptr) << c.name;
        }
        EXPECT_EQ(raw->value("SELECT COUNT(*) FROM t"), QStringLiteral("0")) << c.name;
        EXPECT_EQ(recorded("migration.k"), QStringLiteral("0")) << c.name;
        EXPECT_TRUE(sqlite3_get_autocommit(raw->handle())) << c.name;
    }
}

struct WorkSessionCase
{
    const char *name;
    const char *addonState; // SQL run before, or ""
    const char *day;
    const char *startedAt; // ISO UTC
    const char *expectedEnd; // ISO UTC, or nullptr for still running
};

QString seconds(const char *iso)
{
    return QString::number(double(QDateTime::fromString(QLatin1String(iso), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0, 'f', 1);
}

// Work stretches left running while the work clock is off end at local
// midnight after their day (Europe/Berlin in tests), or when the add-on was
// switched off if that came first, never before they began.
TEST_F(SchemaEvolutionTest, RunningWorkSessionsEndWhileTheWorkClockIsOff)
{
    { EmailStore store(databasePath(), false); }
    RawDatabase raw(databasePath());
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T09:00:00Z"), Qt::ISODate);
    const WorkSessionCase cases[] = {
        {"never installed", "", "2026-03-01", "2026-03-01T08:00:00Z", "2026-03-01T23:00:00Z"},
        {"switched off in the afternoon",
         "INSERT INTO addon_installations VALUES ('work-time', 0, 1772377200)", // 2026-03-01T15:00:00Z
         "2026-03-01", "2026-03-01T08:00:00Z", "2026-03-01T15:00:00Z"},
        {"switched off before the stretch began",
         "INSERT INTO addon_installations VALUES ('work-time', 0, 1772341200)", // 2026-03-01T05:00:00Z
         "2026-03-01", "2026-03-01T08:00:00Z", "2026-03-01T08:00:00Z"},
        {"a day that does not parse", "", "someday", "2026-03-01T08:00:00Z", "2026-03-01T08:00:00Z"},
        {"today, still before midnight", "", "2026-03-02", "2026-03-02T07:00:00Z", "2026-03-02T09:00:00Z"},
        {"enabled", "INSERT INTO addon_installations VALUES ('work-time', 1, 1)", "2026-03-01",
         "2026-03-01T08:00:00Z", nullptr},
    };
    for (const WorkSessionCase &c : cases) {
        ASSERT_EQ(raw.exec("DELETE FROM work_sessions; DELETE FROM addon_installations;"), QString());
        ASSERT_EQ(raw.exec(c.addonState), QString()) << c.name;
        ASSERT_EQ(raw.value("INSERT INTO work_sessions (id, day, started_at, is_day_end, updated_at) "
                            "VALUES ('w', ?, CAST(? AS REAL), 1, 0)",
                            {QLatin1String(c.day), seconds(c.startedAt)}),
                  QStringLiteral("(no row)"));
        EmailStore::normalizeDisabledWorkSessions(raw.handle(), now);
        const QList<QStringList> row = raw.rows("SELECT CASE WHEN ended_at IS NULL THEN 'running' ELSE printf('%.1f', ended_at) END, is_day_end, "
                                                "printf('%.1f', updated_at) FROM work_sessions");
        if (c.expectedEnd)
            EXPECT_EQ(row, (QList<QStringList>{{seconds(c.expectedEnd), "0", seconds("2026-03-02T09:00:00Z")}})) << c.name;
        else
            EXPECT_EQ(row, (QList<QStringList>{{"running", "1", "0.0"}})) << c.name;
    }

    ASSERT_EQ(raw.exec("DELETE FROM addon_installations; UPDATE work_sessions SET ended_at = NULL"), QString());
    EXPECT_THROW(EmailStore::normalizeDisabledWorkSessions(raw.handle(), QDateTime()), std::invalid_argument);
    EXPECT_EQ(raw.value("SELECT COALESCE(ended_at, 'running') FROM work_sessions"), QStringLiteral("running"));
}

struct ContainsCase
{
    const char *text;
    const char *term;
    const char *expected;
};

TEST(TeamContainsTest, MatchesIgnoringCaseAndDiacritics)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    EmailStore::registerTeamContains(db);
    const ContainsCase cases[] = {
        {"'Müller lab meeting'", "'muller'", "1"},
        {"'MÜLLER'", "'müller'", "1"},
        {"'Café'", "'CAFE'", "1"},
        {"'cafe'", "'café'", "1"},
        {"'Mueller'", "'müller'", "0"},
        {"NULL", "'x'", "0"},
        {"'x'", "NULL", "0"},
        {"'spectrometer'", "'meter'", "1"},
        {"'spectrometer'", "'metre'", "0"},
    };
    for (const ContainsCase &c : cases) {
        const QByteArray sql = QByteArray("SELECT team_contains(") + c.text + ", " + c.term + ") AS v";
        EXPECT_EQ(EmailStore::query(db, sql).first().value(QStringLiteral("v")).intValue(),
                  QByteArray(c.expected).toLongLong())
            << sql.constData();
    }
    EXPECT_THROW(EmailStore::query(db, "SELECT team_contains('a') AS v"), StoreError) << "wrong argument count";
    sqlite3_close(db);
}

} // namespace
