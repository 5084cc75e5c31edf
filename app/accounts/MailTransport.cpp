#include "accounts/MailTransport.h"

QList<EWSCalendarEvent> MailTransport::fetchCalendarEvents(const QDateTime &from, const QDateTime &to)
{
    return fetchCalendarEvents(from, to, defaultCalendarPageSize);
}

MailFolderEnumeration MailTransport::findMailFoldersForSync()
{
    return findMailFoldersForSync(defaultMaxSyncFolders);
}

SyncFolderResult MailTransport::syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState)
{
    return syncItems(folder, syncState, defaultMaxSyncChanges);
}

void MailTransport::moveToJunk(const QStringList &itemIds)
{
    moveItems(itemIds, MailFolderRef::distinguished(QStringLiteral("junkemail")));
}

QByteArray MailTransport::fetchAttachmentData(const QString &attachmentId, std::optional<qint64> expectedSize)
{
    const qint64 limit = MailAttachmentDownloadPolicy::maximumBytes;
    if (expectedSize && (*expectedSize < 0 || *expectedSize > limit))
        throw MailAttachmentDownloadError::tooLarge(*expectedSize, limit);
    QByteArray data = fetchAttachmentData(attachmentId);
    if (data.size() > limit) {
        const qint64 received = data.size();
        data = QByteArray(); // drop the oversized bytes before the error travels on
        throw MailAttachmentDownloadError::tooLarge(received, limit);
    }
    return data;
}
