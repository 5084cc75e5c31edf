#include "MailRows.h"

#include "EmailStoreTestAccess.h"

#include "domain/JsonDecoding.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace MailRows {

void insert(EmailStore &store, const MailRow &row)
{
    run(store,
        "INSERT INTO emails (item_id, subject, body, from_name, from_email, recipients, date_received, "
        "is_outgoing, is_read, is_flagged, has_attachments, folder, conversation_id, ai_status, action_label, "
        "action_score, spam_label, spam_score, todo_detection) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {row.id, row.subject, row.body, row.fromName, row.fromEmail, row.recipients, seconds(row.received),
         row.outgoing, row.read, row.flagged, row.attachments, row.folder, row.conversationId, row.aiStatus,
         row.actionLabel, row.actionScore, row.spamLabel, row.spamScore, row.todoDetection});
}

void insertTag(EmailStore &store, const QString &emailId, const QString &tag, const QString &source,
               std::optional<double> confidence)
{
    run(store, "INSERT INTO email_tags (email_id, tag, source, confidence, created_at) VALUES (?, ?, ?, ?, ?)",
        {emailId, tag, source, confidence, 1700000000.0});
}

void run(EmailStore &store, QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    try {
        EmailStoreTestAccess::run(store, sql, parameters);
    } catch (const StoreError &error) {
        ADD_FAILURE() << "SQL failed: " << error.message().toStdString() << "\n" << sql.toByteArray().toStdString();
    }
}

qint64 count(EmailStore &store, QByteArrayView countQuery, const EmailStore::Parameters &parameters)
{
    const EmailStore::Rows rows = EmailStoreTestAccess::query(store, countQuery, parameters);
    if (rows.isEmpty() || rows.first().isEmpty()) {
        ADD_FAILURE() << "no count from " << countQuery.toByteArray().toStdString();
        return -1;
    }
    return rows.first().cbegin().value().intValue().value_or(-1);
}

QStringList ids(const QList<Email> &emails)
{
    QStringList result;
    for (const Email &email : emails)
        result.append(email.id);
    return result;
}

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}

double seconds(const QDateTime &time)
{
    return Json::secondsSince1970(time);
}

} // namespace MailRows

namespace {

// Creating a database runs the whole schema and every migration; copying one
// made earlier in this process and opening the copy is much faster.
QString pristineDatabase()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(QStringLiteral("pristine.sqlite"));
        EmailStore(file, false); // closing the last connection folds the WAL into the file
        return file;
    }();
    return path;
}

} // namespace

std::unique_ptr<EmailStore> MailRows::openFreshStore(const QString &file, std::shared_ptr<Clock> clock)
{
    if (!QFile::copy(pristineDatabase(), file)) {
        ADD_FAILURE() << "could not copy the pristine database to " << file.toStdString();
        return nullptr;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    auto store = std::make_unique<EmailStore>(file, false, EmailStore::AttachmentFileRemover(), std::move(clock));
    // Test data need not survive a power cut.
    EmailStoreTestAccess::run(*store, "PRAGMA synchronous = OFF");
    return store;
}

void MailStoreTest::SetUp()
{
    TempDirTest::SetUp();
    clock = std::make_shared<FakeClock>();
    store = MailRows::openFreshStore(path(QStringLiteral("mail.sqlite")), clock);
    ASSERT_TRUE(store);
}
