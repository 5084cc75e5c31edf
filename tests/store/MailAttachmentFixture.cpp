#include "MailAttachmentFixture.h"

void MailAttachmentTest::addMessage(const QString &id, std::optional<int> daysAgo, const QString &sender)
{
    addEmail(id, sender,
             QStringLiteral("change_key = 'ck1', has_attachments = 1, date_received = %1")
                 .arg(daysAgo ? secs(defaultNow().addDays(-*daysAgo)) : QStringLiteral("NULL")));
}

void MailAttachmentTest::blockSender(const QString &address)
{
    exec(QStringLiteral("INSERT INTO blocked_senders (address) VALUES ('%1')").arg(address));
}

EWSAttachmentInfo MailAttachmentTest::file(const QString &id, const QString &name, std::optional<qint64> size,
                                           const QString &contentType)
{
    return {id, name, contentType, true, size};
}

void MailAttachmentTest::index(const QString &emailId, const QList<EWSAttachmentInfo> &attachments)
{
    store->setMailAttachmentMetadataBatch({{emailId, attachments}});
}

void MailAttachmentTest::fileInto(const QString &attachmentId, const QString &folderId)
{
    exec(QStringLiteral("UPDATE mail_attachments SET local_folder_id = '%1' WHERE id = '%2'")
             .arg(folderId, attachmentId));
}

std::string MailAttachmentTest::attachmentRows()
{
    QStringList texts;
    for (const QStringList &row : db->rows("SELECT id || '|' || COALESCE(local_folder_id, '-') FROM mail_attachments "
                                           "ORDER BY id"))
        texts << row.first();
    return texts.join(QLatin1Char(' ')).toStdString();
}

std::string MailAttachmentTest::idsOf(const QList<MailAttachmentItem> &items)
{
    QStringList ids;
    for (const MailAttachmentItem &item : items)
        ids << item.id;
    return ids.join(QLatin1Char(' ')).toStdString();
}
