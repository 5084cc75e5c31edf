#include "QtPrinters.h"
#include "EmailStoreTestAccess.h"
#include "SchemaInspection.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using SchemaTesting::RawDatabase;

namespace {

class CrashSafetyTest : public TempDirTest
{
protected:
    QString databasePath() const { return path(QStringLiteral("Accounts/a/mail.sqlite")); }
};

// A child process commits one batch, starts a second large one (small page
// cache, so its pages spill into the WAL file before any commit) and is
// killed with SIGKILL in the middle of it. The reopened database holds exactly
// what was committed.
TEST_F(CrashSafetyTest, AWriterKilledInsideATransactionLeavesTheLastCommittedState)
{
    {
        EmailStore store(databasePath(), false);
        EmailStoreTestAccess::run(store, "CREATE TABLE journal (v INTEGER NOT NULL, filler TEXT)");
        EmailStoreTestAccess::inTransaction(store, [&] {
            for (int v = 1; v <= 3; ++v)
                EmailStoreTestAccess::run(store, "INSERT INTO journal (v) VALUES (?)", {v});
        });
    }

    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const QString walPath = databasePath() + QStringLiteral("-wal");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Child: never returns into the test framework.
        try {
            EmailStore store(databasePath(), false);
            EmailStoreTestAccess::run(store, "PRAGMA cache_size = 8");
            EmailStoreTestAccess::inTransaction(store, [&] {
                EmailStoreTestAccess::run(store, "INSERT INTO journal (v) VALUES (4), (5)");
            });
            EmailStoreTestAccess::inTransaction(store, [&] {
                EmailStoreTestAccess::run(store,
                                          "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                          "INSERT INTO journal (v, filler) SELECT i, printf('%0500d', i) FROM n");
                const char signal = 'w';
                if (::write(ready[1], &signal, 1) != 1)
                    ::_exit(2);
                char never;
                [[maybe_unused]] const ssize_t r = ::read(hold[0], &never, 1); // until killed
            });
        } catch (...) {
        }
        ::_exit(1);
    }

    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the child did not reach its open transaction";
    const qint64 walBytesBeforeKill = QFileInfo(walPath).size();
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ::close(ready[0]);
    ::close(hold[0]);
    ::close(hold[1]);
    // The uncommitted rows had reached the disk before the kill.
    EXPECT_GT(walBytesBeforeKill, 1000 * 500);

    // A full opening, integrity check included, then the rows.
    EmailStore::forgetPreparedDatabase(databasePath());
    EmailStore reopened(databasePath(), false);
    const EmailStore::Rows rows = EmailStoreTestAccess::query(reopened, "SELECT group_concat(v, ',') AS vs, COUNT(*) AS n FROM journal");
    EXPECT_EQ(rows.first().value(QStringLiteral("vs")).textValue(), QStringLiteral("1,2,3,4,5"));
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.value("PRAGMA integrity_check"), QStringLiteral("ok"));
}

} // namespace
