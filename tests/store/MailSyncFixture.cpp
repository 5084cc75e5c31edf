#include "MailSyncFixture.h"

#include "EmailStoreTestAccess.h"
#include "StoreSeeding.h"

#include "domain/JsonDecoding.h"

#include <gtest/gtest.h>

namespace {

QString display(const SQLValue &value)
{
    switch (value.kind()) {
    case SQLValue::Kind::null:
        return QStringLiteral("NULL");
    case SQLValue::Kind::integer:
        return QString::number(*value.intValue());
    case SQLValue::Kind::real:
        return QString::number(*value.realValue(), 'g', 15);
    case SQLValue::Kind::text:
        return *value.textValue();
    case SQLValue::Kind::blob:
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.blobValue()->toHex()));
    }
    return QString();
}

} // namespace

QTemporaryDir *MailSyncTest::s_directory = nullptr;

void MailSyncTest::SetUpTestSuite()
{
    s_directory = new QTemporaryDir();
}

void MailSyncTest::TearDownTestSuite()
{
    delete s_directory;
    s_directory = nullptr;
}

void MailSyncTest::SetUp()
{
    ASSERT_TRUE(s_directory && s_directory->isValid());
    clock = std::make_shared<FakeClock>();
    store = StoreSeeding::openStore(s_directory->filePath(QStringLiteral("mail.sqlite")), clock);
    // Durability is not under test here; waiting for the disk would dominate.
    exec("PRAGMA synchronous = OFF");
    // Every ordinary table is emptied. The full-text tables follow emails
    // through their triggers and are never written directly; the migration
    // records and classifier revisions stay as the opening left them.
    const EmailStore::Rows tables =
        rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
             "AND name NOT LIKE '%_search%' AND name NOT IN ('app_metadata', 'classifier_training_state')");
    for (const EmailStore::Row &table : tables)
        exec("DELETE FROM \"" + table.value(QStringLiteral("name")).textValue()->toUtf8() + "\"");
    exec("DELETE FROM app_metadata WHERE key LIKE 'archive_owner%'");
}

void MailSyncTest::exec(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    try {
        EmailStoreTestAccess::run(*store, sql, parameters);
    } catch (const StoreError &error) {
        ADD_FAILURE() << "SQL failed: " << error.message().toStdString() << "\n" << sql.toByteArray().toStdString();
    }
}

EmailStore::Rows MailSyncTest::rows(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    return EmailStoreTestAccess::query(*store, sql, parameters);
}

QString MailSyncTest::value(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    // Rows are maps; the first column is found by its name.
    EmailStore::Statement statement =
        EmailStore::prepare(EmailStoreTestAccess::connection(*store), sql, parameters);
    if (sqlite3_step(statement) != SQLITE_ROW)
        return QStringLiteral("(no row)");
    const EmailStore::Row row = EmailStore::readRow(statement);
    return display(row.value(QString::fromUtf8(sqlite3_column_name(statement, 0))));
}

QString MailSyncTest::table(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    EmailStore::Statement statement =
        EmailStore::prepare(EmailStoreTestAccess::connection(*store), sql, parameters);
    QStringList lines;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const EmailStore::Row row = EmailStore::readRow(statement);
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            cells << display(row.value(QString::fromUtf8(sqlite3_column_name(statement, i))));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QStringLiteral(" / "));
}

qint64 MailSyncTest::count(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    bool ok = false;
    const qint64 n = value(sql, parameters).toLongLong(&ok);
    if (!ok)
        ADD_FAILURE() << "no count from " << sql.toByteArray().toStdString();
    return n;
}

void MailSyncTest::addEmail(const QString &itemId, const QString &folder, const QString &internetMessageId)
{
    exec("INSERT INTO emails (item_id, change_key, subject, from_name, from_email, internet_message_id, folder, "
         "date_received, updated_at) VALUES (?, 'ck-1', ?, 'Ann', 'ann@example.org', ?, NULLIF(?, ''), ?, ?)",
         {itemId, QStringLiteral("Subject of ") + itemId, internetMessageId, folder, now() - 86400, now()});
}

SyncChange MailSyncTest::change(SyncChangeKind kind, const QString &itemId, const QString &changeKey)
{
    SyncChange change;
    change.kind = kind;
    change.itemId = itemId;
    change.changeKey = changeKey;
    change.subject = QStringLiteral("Subject of ") + itemId;
    change.fromName = QStringLiteral("Ann");
    change.fromEmail = QStringLiteral("ann@example.org");
    change.dateReceived = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    return change;
}

double MailSyncTest::now() const
{
    return Json::secondsSince1970(clock->now());
}

double MailSyncTest::seconds(const QDateTime &time)
{
    return Json::secondsSince1970(time);
}

QString MailSyncTest::storeErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const StoreError &error) {
        return error.localizedDescription();
    }
    return QStringLiteral("(no error)");
}
