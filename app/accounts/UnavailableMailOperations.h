#pragma once

#include "accounts/MailTransport.h"

#include <stdexcept>

// The error of a mail operation that the account's client does not offer in
// this build. Its text is the sentence shown to the user.
class MailOperationUnavailableError : public std::runtime_error
{
public:
    explicit MailOperationUnavailableError(const char *operation);
    const QString &operation() const { return m_operation; }

private:
    QString m_operation;
};

// A base for mail clients that are built up operation by operation: every
// required operation it does not override fails with
// MailOperationUnavailableError instead of pretending to succeed.
class UnavailableMailOperations : public MailTransport
{
public:
    EWSFolderInfo fetchInboxInfo() override;
    QHash<QString, QString> fetchBodies(const QStringList &itemIds) override;
    EWSMessageDetail fetchMessageDetail(const QString &itemId) override;
    SyncFolderResult syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState,
                               int maxChanges) override;
    MailFolderEnumeration findMailFoldersForSync(int maxCount) override;
    QHash<QString, ItemDetails> fetchDetails(const QStringList &itemIds) override;
    QHash<QString, QString> fetchConversationIDs(const QStringList &itemIds) override;
    QHash<QString, QList<EWSAttachmentInfo>> fetchAttachmentMetadata(const QStringList &itemIds) override;
    QByteArray fetchAttachmentData(const QString &attachmentId) override;
    void moveItems(const QStringList &itemIds, const MailFolderRef &destination) override;
    MailItemIdentity setRead(const QString &itemId, const QString &changeKey, bool isRead) override;
    EWSFolderInfo fetchFolderInfo(const QString &folderId) override;
    EWSFolder createFolder(const QString &displayName, const std::optional<QString> &parentId) override;
    void deleteFolderToDeletedItems(const QString &folderId) override;
    void renameFolder(const QString &folderId, const QString &displayName) override;
    MailItemIdentity createReplyDraft(const QString &itemId, const QString &changeKey, const QString &newBodyText,
                                      bool replyAll, const QStringList &ccRecipients) override;
    MailItemIdentity createMessageDraft(const QString &subject, const QString &body, const QStringList &toRecipients,
                                        const QStringList &ccRecipients, const QStringList &bccRecipients) override;
    void deleteDraft(const QString &itemId, const QString &changeKey) override;
    QList<EWSCalendarEvent> fetchCalendarEvents(const QDateTime &from, const QDateTime &to, int maxCount) override;
    MailItemIdentity createCalendarEvent(const QString &subject, const QDateTime &start, const QDateTime &end,
                                         bool isAllDay, const QString &location,
                                         const std::optional<QString> &bodyText) override;
    MailItemIdentity updateCalendarEvent(const QString &itemId, const QString &changeKey,
                                         const std::optional<QString> &subject,
                                         const std::optional<QString> &location,
                                         const std::optional<CalendarEventTimes> &times,
                                         const std::optional<QString> &bodyText) override;
    void deleteCalendarEvent(const QString &itemId) override;
    EWSMeetingInvite fetchMeetingInvite(const QString &itemId) override;
    void respondToMeetingRequest(const QString &itemId, MeetingRSVP response) override;
    void removeCancelledMeeting(const QString &itemId) override;

    OutgoingServerDraft fetchOutgoingDraft(const QString &itemId) override;
    MailItemIdentity updateOutgoingDraft(const OutgoingServerDraft &draft, const OutgoingDraftUpdate &update) override;
    MailItemIdentity stampReplyDraft(const QString &itemId, const QString &changeKey,
                                     const QString &operationId) override;
    void sendOutgoingDraft(const OutgoingServerDraft &draft) override;
    std::optional<MailItemIdentity> findSentItem(const QString &operationId) override;
};
