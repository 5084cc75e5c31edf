#pragma once

#include "accounts/MailAttachmentDownloadPolicy.h"
#include "accounts/MailFolderRef.h"
#include "accounts/MailItemIdentity.h"
#include "accounts/SyncFolderResult.h"
#include "domain/EWSAttachmentInfo.h"
#include "domain/EWSCalendarEvent.h"
#include "domain/EWSFolder.h"
#include "domain/EWSFolderInfo.h"
#include "domain/EWSMeetingInvite.h"
#include "domain/EWSMessageDetail.h"
#include "domain/ItemDetails.h"
#include "domain/MeetingRSVP.h"
#include "mail/OutgoingDeliveryTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The times of a calendar event, changed together.
struct CalendarEventTimes
{
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;

    bool operator==(const CalendarEventTimes &other) const = default;
};

// The one interface through which the system talks to the server of the open
// mail account; the Exchange Web Services and Microsoft Graph clients
// implement it, and callers hold only this interface. It includes the
// server-draft operations of outgoing delivery.
//
// Every operation except invalidate() is a blocking call that may reach the
// network: callers run it on a worker thread and hand the result back to the
// main thread. Failures are thrown: EWSError for configuration, sign-in,
// request-limit, HTTP, server-fault, response and parse failures (the Graph
// client also GraphTransportError). Several workers may use one client at
// once, so implementations guard their own state. Identifiers, change keys
// and folder identifiers are the server's opaque texts.
//
// Implementations override the required operations; the default operations
// below (same names, fewer arguments) are what callers use. A class that
// overrides a required operation hides the default of the same name, so
// callers go through MailTransport&.
class MailTransport : public OutgoingDeliveryTransport
{
public:
    static constexpr int defaultMaxSyncChanges = 512;
    static constexpr int defaultMaxSyncFolders = 500;
    static constexpr int defaultCalendarPageSize = 300;

    ~MailTransport() override = default;

    // --- Required operations ---------------------------------------------

    virtual EWSFolderInfo fetchInboxInfo() = 0;
    // Bodies keyed by item identifier.
    virtual QHash<QString, QString> fetchBodies(const QStringList &itemIds) = 0;
    virtual EWSMessageDetail fetchMessageDetail(const QString &itemId) = 0;
    // One page of the folder's changes since `syncState`; none means from the beginning.
    virtual SyncFolderResult syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState,
                                       int maxChanges) = 0;
    virtual MailFolderEnumeration findMailFoldersForSync(int maxCount) = 0;
    virtual QHash<QString, ItemDetails> fetchDetails(const QStringList &itemIds) = 0;
    virtual QHash<QString, QString> fetchConversationIDs(const QStringList &itemIds) = 0;
    virtual QHash<QString, QList<EWSAttachmentInfo>> fetchAttachmentMetadata(const QStringList &itemIds) = 0;
    // Unbounded; callers use the bounded form with an expected size.
    virtual QByteArray fetchAttachmentData(const QString &attachmentId) = 0;
    virtual void moveItems(const QStringList &itemIds, const MailFolderRef &destination) = 0;
    virtual MailItemIdentity setRead(const QString &itemId, const QString &changeKey, bool isRead) = 0;
    virtual EWSFolderInfo fetchFolderInfo(const QString &folderId) = 0;
    // Directly under the mailbox root when no parent is given.
    virtual EWSFolder createFolder(const QString &displayName, const std::optional<QString> &parentId) = 0;
    // Moves the folder with its content to Deleted Items.
    virtual void deleteFolderToDeletedItems(const QString &folderId) = 0;
    virtual void renameFolder(const QString &folderId, const QString &displayName) = 0;
    virtual MailItemIdentity createReplyDraft(const QString &itemId, const QString &changeKey,
                                              const QString &newBodyText, bool replyAll,
                                              const QStringList &ccRecipients) = 0;
    virtual MailItemIdentity createMessageDraft(const QString &subject, const QString &body,
                                                const QStringList &toRecipients, const QStringList &ccRecipients,
                                                const QStringList &bccRecipients) = 0;
    // Deletes only a draft whose change key is still `changeKey`; otherwise
    // throws OutgoingMailError(serverDraftChanged) and the server copy stays.
    virtual void deleteDraft(const QString &itemId, const QString &changeKey) = 0;
    // The account's own calendar in the range, asked for in pages of at most `maxCount`.
    virtual QList<EWSCalendarEvent> fetchCalendarEvents(const QDateTime &from, const QDateTime &to,
                                                        int maxCount) = 0;
    virtual MailItemIdentity createCalendarEvent(const QString &subject, const QDateTime &start,
                                                 const QDateTime &end, bool isAllDay, const QString &location,
                                                 const std::optional<QString> &bodyText) = 0;
    // Parts given as none stay unchanged; an empty location removes it.
    virtual MailItemIdentity updateCalendarEvent(const QString &itemId, const QString &changeKey,
                                                 const std::optional<QString> &subject,
                                                 const std::optional<QString> &location,
                                                 const std::optional<CalendarEventTimes> &times,
                                                 const std::optional<QString> &bodyText) = 0;
    virtual void deleteCalendarEvent(const QString &itemId) = 0;
    virtual EWSMeetingInvite fetchMeetingInvite(const QString &itemId) = 0;
    virtual void respondToMeetingRequest(const QString &itemId, MeetingRSVP response) = 0;
    virtual void removeCancelledMeeting(const QString &itemId) = 0;
    // Lets running requests finish, then releases the client's network
    // session; called once, when the owner drops the client. Never throws.
    virtual void invalidate() = 0;

    // --- Default operations ----------------------------------------------

    QList<EWSCalendarEvent> fetchCalendarEvents(const QDateTime &from, const QDateTime &to);
    MailFolderEnumeration findMailFoldersForSync();
    SyncFolderResult syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState);
    void moveToJunk(const QStringList &itemIds);
    // The bounded download: an announced size outside 0…limit fails before
    // the server is asked, received bytes above the limit are dropped.
    // Throws MailAttachmentDownloadError::tooLarge.
    QByteArray fetchAttachmentData(const QString &attachmentId, std::optional<qint64> expectedSize);
};
