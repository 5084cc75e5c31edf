#pragma once

#include "TaskStoreFixture.h"

#include "domain/EWSAttachmentInfo.h"
#include "store/MailAttachmentRecords.h"

#include <optional>
#include <string>

// Messages with attachment lists, indexed through the store's own
// reconciliation.
class MailAttachmentTest : public TaskStoreTest
{
protected:
    // A message with attachments at change key "ck1", received `daysAgo`
    // days before now (undated without).
    void addMessage(const QString &id, std::optional<int> daysAgo = 1,
                    const QString &sender = QStringLiteral("ann@example.org"));
    void blockSender(const QString &address);

    static EWSAttachmentInfo file(const QString &id, const QString &name, std::optional<qint64> size = 100,
                                  const QString &contentType = QStringLiteral("application/pdf"));
    // Stores the list as the sync driver does (no expected change key).
    void index(const QString &emailId, const QList<EWSAttachmentInfo> &attachments);
    void fileInto(const QString &attachmentId, const QString &folderId);

    // "id|folder" per attachment row (folder "-" when unfiled), by id.
    std::string attachmentRows();
    static std::string idsOf(const QList<MailAttachmentItem> &items);
};
