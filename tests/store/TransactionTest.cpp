#include "QtPrinters.h"
#include "EmailStoreTestAccess.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

namespace {

struct BodyFailure : std::runtime_error
{
    BodyFailure() : std::runtime_error("body failed") {}
};

class TransactionTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        store = std::make_unique<EmailStore>(path(QStringLiteral("mail.sqlite")), false);
        EmailStoreTestAccess::run(*store, "CREATE TABLE t (v INTEGER)");
    }

    qint64 rowCount()
    {
        return *EmailStoreTestAccess::query(*store, "SELECT COUNT(*) AS n FROM t")
                    .first()
                    .value(QStringLiteral("n"))
                    .intValue();
    }

    std::unique_ptr<EmailStore> store;
};

TEST_F(TransactionTest, CommitsTheBodyAndReturnsItsValue)
{
    const qint64 result = EmailStoreTestAccess::inTransaction(*store, [&] {
        EmailStoreTestAccess::run(*store, "INSERT INTO t VALUES (1)");
        EmailStoreTestAccess::run(*store, "INSERT INTO t VALUES (2)");
        return qint64(7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_TRUE(sqlite3_get_autocommit(EmailStoreTestAccess::connection(*store)));
}

TEST_F(TransactionTest, AFailingBodyLeavesNothingAndItsOwnErrorReachesTheCaller)
{
    EXPECT_THROW(EmailStoreTestAccess::inTransaction(*store,
                                                     [&] {
                                                         EmailStoreTestAccess::run(*store, "INSERT INTO t VALUES (1)");
                                                         EmailStoreTestAccess::run(*store, "INSERT INTO t VALUES (2)");
                                                         throw BodyFailure();
                                                     }),
                 BodyFailure);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(EmailStoreTestAccess::connection(*store)));
}

TEST_F(TransactionTest, ANestedTransactionFailsWithSQLitesMessageAndTheOuterRollsBack)
{
    try {
        EmailStoreTestAccess::inTransaction(*store, [&] {
            EmailStoreTestAccess::run(*store, "INSERT INTO t VALUES (1)");
            EmailStoreTestAccess::inTransaction(*store, [&] { EmailStoreTestAccess::run(*store, "INSERT INTO t VALUES (2)"); });
        });
        ADD_FAILURE() << "nested transaction succeeded";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("cannot start a transaction within a transaction"));
    }
    EXPECT_EQ(rowCount(), 0);
}

// Another connection holding the write lock makes BEGIN IMMEDIATE fail after
// the busy timeout; the body never runs.
TEST_F(TransactionTest, ABeginThatCannotTakeTheLockNeverRunsTheBody)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path(QStringLiteral("mail.sqlite")).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // No waiting in the test: this connection gives up at once.
    sqlite3_busy_timeout(EmailStoreTestAccess::connection(*store), 0);

    bool bodyRan = false;
    try {
        EmailStoreTestAccess::inTransaction(*store, [&] { bodyRan = true; });
        ADD_FAILURE() << "BEGIN IMMEDIATE succeeded against a held lock";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("database is locked"));
    }
    EXPECT_FALSE(bodyRan);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

} // namespace
