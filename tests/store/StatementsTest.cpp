#include "QtPrinters.h"
#include "SchemaInspection.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using SchemaTesting::RawDatabase;

namespace {

class StatementsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        raw = std::make_unique<RawDatabase>(path(QStringLiteral("statements.sqlite")));
        ASSERT_EQ(raw->openError(), QString());
        db = raw->handle();
        ASSERT_EQ(raw->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, x, b BLOB, s TEXT UNIQUE)"),
                  QString());
    }

    std::unique_ptr<RawDatabase> raw;
    sqlite3 *db = nullptr;
};

struct StorageClassCase
{
    const char *expression;
    SQLValue::Kind kind;
};

// A value is read by the storage class of that cell, not by what the column
// is declared as or what the caller expects.
TEST_F(StatementsTest, ReadsEachValueByItsStorageClass)
{
    EmailStore::run(db, "INSERT INTO t (id, n, x) VALUES (1, 2.5, 7)");
    const StorageClassCase cases[] = {
        {"SELECT 3.0 AS v", SQLValue::Kind::real},
        {"SELECT COALESCE(NULL, 0) AS v", SQLValue::Kind::integer},
        {"SELECT COUNT(*) AS v FROM t", SQLValue::Kind::integer},
        {"SELECT 'hello' AS v", SQLValue::Kind::text},
        {"SELECT x'00ff' AS v", SQLValue::Kind::blob},
        {"SELECT x'' AS v", SQLValue::Kind::blob},
        {"SELECT NULL AS v", SQLValue::Kind::null},
        // An INTEGER column that was given 2.5 holds a real.
        {"SELECT n AS v FROM t WHERE id = 1", SQLValue::Kind::real},
        // A column without a type keeps the integer it was given.
        {"SELECT x AS v FROM t WHERE id = 1", SQLValue::Kind::integer},
    };
    for (const StorageClassCase &c : cases) {
        const EmailStore::Rows rows = EmailStore::query(db, c.expression);
        ASSERT_EQ(rows.size(), 1) << c.expression;
        EXPECT_EQ(rows.first().value(QStringLiteral("v")).kind(), c.kind) << c.expression;
    }

    const EmailStore::Rows rows = EmailStore::query(db, "SELECT 3.0 AS r, 'é' AS s, x'00ff' AS b");
    EXPECT_EQ(rows.first().value(QStringLiteral("r")).realValue(), 3.0);
    EXPECT_EQ(rows.first().value(QStringLiteral("s")).textValue(), QStringLiteral("é"));
    EXPECT_EQ(rows.first().value(QStringLiteral("b")).blobValue(), QByteArray("\x00\xff", 2));
}

struct IntValueCase
{
    const char *name;
    SQLValue value;
    std::optional<qint64> expected;
};

TEST(SQLValueTest, IntValueTruncatesRealsTowardZeroAndRefusesOtherKinds)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const IntValueCase cases[] = {
        {"integer", SQLValue(qint64(42)), 42},
        {"real 2.9", SQLValue(2.9), 2},
        {"real -2.9", SQLValue(-2.9), -2},
        {"real -0.5", SQLValue(-0.5), 0},
        {"largest exact real below 2^63", SQLValue(9223372036854774784.0), Q_INT64_C(9223372036854774784)},
        {"real 2^63", SQLValue(9223372036854775808.0), std::nullopt},
        {"real -2^63", SQLValue(-9223372036854775808.0), std::numeric_limits<qint64>::min()},
        {"infinity", SQLValue(infinity), std::nullopt},
        {"not a number", SQLValue(std::nan("")), std::nullopt},
        {"text", SQLValue(QStringLiteral("12")), std::nullopt},
        {"blob", SQLValue(QByteArray("1")), std::nullopt},
        {"null", SQLValue::null(), std::nullopt},
    };
    for (const IntValueCase &c : cases)
        EXPECT_EQ(c.value.intValue(), c.expected) << c.name;
}

TEST_F(StatementsTest, BindsParametersByPositionWithSQLitesRules)
{
    // An empty blob is a zero-length blob, not NULL; text stops at a NUL.
    EmailStore::run(db, "INSERT INTO t (id, b, s) VALUES (?, ?, ?)",
                    {1, QByteArray(), QStringLiteral("before") + QChar(0) + QStringLiteral("after")});
    EXPECT_EQ(raw->value("SELECT typeof(b) || ':' || length(b) || ':' || s FROM t WHERE id = 1"),
              QStringLiteral("blob:0:before"));
    const EmailStore::Rows rows = EmailStore::query(db, "SELECT b FROM t WHERE id = 1");
    EXPECT_EQ(rows.first().value(QStringLiteral("b")).blobValue(), QByteArray());

    // Extra parameters are dropped; missing ones leave NULL.
    EmailStore::run(db, "INSERT INTO t (id, n) VALUES (?, ?)", {2, 5, QStringLiteral("extra")});
    EmailStore::run(db, "INSERT INTO t (id, n) VALUES (?, ?)", {3});
    EXPECT_EQ(raw->value("SELECT n FROM t WHERE id = 2"), QStringLiteral("5"));
    EXPECT_EQ(raw->value("SELECT n FROM t WHERE id = 3"), QStringLiteral("NULL"));

    // An absent optional binds NULL, a present one its value; a flag is 0 or 1.
    EmailStore::run(db, "INSERT INTO t (id, n, x) VALUES (?, ?, ?)",
                    {4, std::optional<qint64>(), true});
    EmailStore::run(db, "INSERT INTO t (id, n) VALUES (?, ?)", {5, std::optional<qint64>(9)});
    EXPECT_EQ(raw->value("SELECT COALESCE(n, 'NULL') || '/' || x FROM t WHERE id = 4"), QStringLiteral("NULL/1"));
    EXPECT_EQ(raw->value("SELECT n FROM t WHERE id = 5"), QStringLiteral("9"));
}

TEST_F(StatementsTest, QueryKeepsTheLaterOfTwoColumnsWithOneName)
{
    const EmailStore::Rows rows = EmailStore::query(db, "SELECT 1 AS v, 2 AS v");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("v")).intValue(), 2);
    EXPECT_TRUE(EmailStore::query(db, "SELECT id FROM t").isEmpty());
}

struct FailureCase
{
    const char *name;
    std::function<void(sqlite3 *)> call;
    const char *messageContains;
};

// Every failure is StoreError::sqlite carrying SQLite's own message, and no
// statement is left open on the connection.
TEST_F(StatementsTest, FailuresCarrySQLitesMessageAndLeaveNoStatementOpen)
{
    EmailStore::run(db, "INSERT INTO t (id, s) VALUES (1, 'taken')");
    const FailureCase cases[] = {
        {"comment only", [](sqlite3 *c) { EmailStore::prepare(c, "-- nothing here"); }, ""},
        {"blank", [](sqlite3 *c) { EmailStore::query(c, "   "); }, ""},
        {"syntax", [](sqlite3 *c) { EmailStore::run(c, "SELEKT 1"); }, "syntax error"},
        {"missing table", [](sqlite3 *c) { EmailStore::query(c, "SELECT * FROM nowhere"); }, "no such table: nowhere"},
        {"run yielding a row", [](sqlite3 *c) { EmailStore::run(c, "SELECT 1"); }, ""},
        {"constraint", [](sqlite3 *c) { EmailStore::run(c, "INSERT INTO t (id, s) VALUES (2, ?)", {QStringLiteral("taken")}); },
         "UNIQUE constraint failed: t.s"},
    };
    for (const FailureCase &c : cases) {
        try {
            c.call(db);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::sqlite) << c.name;
            EXPECT_TRUE(error.message().contains(QLatin1String(c.messageContains))) << c.name << ": " << error.what();
            EXPECT_TRUE(error.localizedDescription().startsWith(QLatin1String("Local database error: "))) << c.name;
        }
        EXPECT_EQ(sqlite3_next_stmt(db, nullptr), nullptr) << c.name;
    }
    // A SELECT that yields no row is a successful run.
    EXPECT_NO_THROW(EmailStore::run(db, "SELECT 1 WHERE 0"));
}

TEST_F(StatementsTest, TableExistsLooksOnlyAtTables)
{
    ASSERT_EQ(raw->exec("CREATE VIEW v AS SELECT 1"), QString());
    EXPECT_TRUE(EmailStore::tableExists(QStringLiteral("t"), db));
    EXPECT_FALSE(EmailStore::tableExists(QStringLiteral("v"), db));
    EXPECT_FALSE(EmailStore::tableExists(QStringLiteral("t' OR '1'='1"), db));
}

} // namespace
