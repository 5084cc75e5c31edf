#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

QTemporaryDir *TaskStoreTest::s_folder = nullptr;

void TaskStoreTest::SetUpTestSuite()
{
    s_folder = new QTemporaryDir();
    ASSERT_TRUE(s_folder->isValid());
    // The full opening, once for the suite.
    StoreSeeding::openStore(path(QStringLiteral("mail.sqlite")));
}

void TaskStoreTest::TearDownTestSuite()
{
    delete s_folder;
    s_folder = nullptr;
}

QString TaskStoreTest::path(const QString &relative)
{
    return s_folder->filePath(relative);
}

void TaskStoreTest::SetUp()
{
    clock = std::make_shared<FakeClock>(defaultNow());
    store = StoreSeeding::openStore(path(QStringLiteral("mail.sqlite")), clock);
    db = std::make_unique<SchemaTesting::RawDatabase>(path(QStringLiteral("mail.sqlite")));
    emptyTables();
}

void TaskStoreTest::TearDown()
{
    store.reset();
    db.reset();
}

void TaskStoreTest::emptyTables()
{
    // Virtual full-text tables and their shadow tables follow the mail rows
    // through triggers; the opening's records stay.
    const QList<QStringList> tables =
        db->rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                 "AND sql NOT LIKE 'CREATE VIRTUAL%' AND name NOT LIKE 'email_search%' "
                 "AND name NOT LIKE 'team_chat_search%' "
                 "AND name NOT IN ('app_metadata', 'classifier_training_state')");
    QString script;
    for (const QStringList &table : tables)
        script += QStringLiteral("DELETE FROM \"%1\";").arg(table.first());
    exec(QStringLiteral("BEGIN;") + script + QStringLiteral("DELETE FROM sqlite_sequence; COMMIT;"));
}

QDateTime TaskStoreTest::local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toUTC();
}

QString TaskStoreTest::secs(const QDateTime &time)
{
    return QString::number(double(time.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

void TaskStoreTest::addEmail(const QString &itemId, const QString &fromEmail, const QString &assignments)
{
    exec(QStringLiteral("INSERT INTO emails (item_id, subject, from_name, from_email, date_received) "
                        "VALUES ('%1', 'Subject of %1', 'Ann', '%2', %3)")
             .arg(itemId, fromEmail, secs(defaultNow().addDays(-1))));
    if (!assignments.isEmpty())
        exec(QStringLiteral("UPDATE emails SET %1 WHERE item_id = '%2'").arg(assignments, itemId));
}

void TaskStoreTest::addTodo(const QString &id, const QString &emailId, const QString &assignments)
{
    exec(QStringLiteral("INSERT INTO todos (id, email_id, summary, created_at) VALUES ('%1', '%2', 'Task %1', %3)")
             .arg(id, emailId, secs(defaultNow().addDays(-2))));
    if (!assignments.isEmpty())
        exec(QStringLiteral("UPDATE todos SET %1 WHERE id = '%2'").arg(assignments, id));
}

void TaskStoreTest::exec(const QString &sql)
{
    StoreSeeding::exec(*db, sql.toUtf8());
}

QString TaskStoreTest::value(const QString &sql, const QStringList &parameters)
{
    return db->value(sql.toUtf8(), parameters);
}

std::string TaskStoreTest::rows(const QString &sql, const QStringList &parameters)
{
    QStringList lines;
    for (const QStringList &row : db->rows(sql.toUtf8(), parameters))
        lines << row.join(QLatin1Char('|'));
    return lines.join(QStringLiteral(" / ")).toStdString();
}

qint64 TaskStoreTest::count(const QString &table, const QString &where)
{
    return StoreSeeding::count(*db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where).toUtf8());
}

std::string TaskStoreTest::storeErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const StoreError &error) {
        return error.message().toStdString();
    }
    return "(no error)";
}

StatementLog::StatementLog(sqlite3 *db) : m_db(db)
{
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::record, this);
}

StatementLog::~StatementLog()
{
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int StatementLog::record(unsigned type, void *context, void *statement, void *)
{
    if (type == SQLITE_TRACE_STMT) {
        auto *log = static_cast<StatementLog *>(context);
        log->m_statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
    }
    return 0;
}

int StatementLog::countContaining(const QString &fragment) const
{
    int n = 0;
    for (const QString &statement : m_statements) {
        if (statement.contains(fragment))
            ++n;
    }
    return n;
}
