#pragma once

#include "FakeClock.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One emails row as the synchronisation would store it; fields left out keep
// the defaults of a plain received message.
struct MailRow
{
    QString id = {};
    QString subject = {};
    QString body = {};
    QString fromName = {};
    QString fromEmail = QStringLiteral("sender@example.org");
    QString recipients = {};
    QDateTime received = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    bool outgoing = false;
    bool read = false;
    bool flagged = false;
    bool attachments = false;
    std::optional<QString> folder = {}; // absent: NULL, which counts as the inbox
    QString conversationId = {};
    QString aiStatus = QStringLiteral("pending");
    std::optional<QString> actionLabel = {};
    std::optional<double> actionScore = {};
    std::optional<QString> spamLabel = {};
    std::optional<double> spamScore = {};
    std::optional<QString> todoDetection = {};
};

// Writing mail, tags and other rows through the store's own connection, with
// bound values.
namespace MailRows {

void insert(EmailStore &store, const MailRow &row);
void insertTag(EmailStore &store, const QString &emailId, const QString &tag,
               const QString &source = QStringLiteral("ai"), std::optional<double> confidence = std::nullopt);
void run(EmailStore &store, QByteArrayView sql, const EmailStore::Parameters &parameters = {});
qint64 count(EmailStore &store, QByteArrayView countQuery, const EmailStore::Parameters &parameters = {});

// The identifiers of the records, in their order.
QStringList ids(const QList<Email> &emails);
// A local wall-clock time (tests run with TZ=Europe/Berlin), as UTC.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0);
double seconds(const QDateTime &time);

// A new account database at `file`, without automatic backups, reading `clock`.
std::unique_ptr<EmailStore> openFreshStore(const QString &file, std::shared_ptr<Clock> clock);

} // namespace MailRows

// A fresh account database per test, on a fake clock at 2 March 2026,
// 09:00 UTC.
class MailStoreTest : public TempDirTest
{
protected:
    void SetUp() override;

    void insert(const MailRow &row) { MailRows::insert(*store, row); }
    qint64 count(QByteArrayView countQuery, const EmailStore::Parameters &parameters = {})
    {
        return MailRows::count(*store, countQuery, parameters);
    }

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;
};
