#pragma once

#include "FakeClock.h"
#include "QtPrinters.h"
#include "StoreSeeding.h"

#include "store/EmailStore.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// A real account database with a fake clock at a fixed Berlin wall time
// (tests run with TZ=Europe/Berlin), seeded over a second raw connection.
//
// One database file serves a whole test suite: the full opening sequence
// (integrity check, schema, migrations) runs once, and every test starts from
// emptied tables on a store instance of its own.
class TaskStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A file in the suite's folder ("mail.sqlite" is the database).
    static QString path(const QString &relative);

    // A local wall-clock time in the test's time zone, as UTC.
    static QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Seconds since 1970 as SQL number text.
    static QString secs(const QDateTime &time);
    // The default "now": Tuesday 10 March 2026, 10:00 in Berlin.
    static QDateTime defaultNow() { return local(2026, 3, 10, 10); }

    // A received message; `assignments` (SQL "column = value, …") adjusts
    // the row after the insert.
    void addEmail(const QString &itemId, const QString &fromEmail = QStringLiteral("ann@example.org"),
                  const QString &assignments = QString());
    // A task row with the given anchor; other columns keep their defaults
    // unless `assignments` sets them.
    void addTodo(const QString &id, const QString &emailId, const QString &assignments = QString());
    void exec(const QString &sql);

    // The first cell of the first row ("NULL" for NULL, "(no row)" for none).
    QString value(const QString &sql, const QStringList &parameters = {});
    // Rows joined: cells by "|", rows by " / ".
    std::string rows(const QString &sql, const QStringList &parameters = {});
    qint64 count(const QString &table, const QString &where = QStringLiteral("1 = 1"));

    // The StoreError message of `operation`, or "(no error)".
    static std::string storeErrorOf(const std::function<void()> &operation);

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;
    std::unique_ptr<SchemaTesting::RawDatabase> db;

private:
    // Deletes every row the tests may have written; keeps the opening's
    // records and restarts AUTOINCREMENT ids at 1.
    void emptyTables();
    static QTemporaryDir *s_folder;
};

// Records the statements one connection runs (their text as written), for
// tests that check how work is cut into statements.
class StatementLog
{
public:
    explicit StatementLog(sqlite3 *db);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    // Statements whose text contains `fragment`.
    int countContaining(const QString &fragment) const;
    int size() const { return int(m_statements.size()); }

private:
    static int record(unsigned type, void *context, void *statement, void *);
    sqlite3 *m_db;
    QStringList m_statements;
};
