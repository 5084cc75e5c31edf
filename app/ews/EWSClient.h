#pragma once

#include "accounts/MailFolderRef.h"
#include "accounts/UnavailableMailOperations.h"
#include "ews/EWSMutationBudget.h"
#include "ews/EWSRequestLimitError.h"
#include "ews/ServerCertificatePins.h"
#include "platform/Cancellation.h"

#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class Clock;
class HttpTransport;
struct HttpRequest;
struct HttpResponse;

// The Exchange Web Services client of one configuration. Each client owns its
// own network transport, whose kept-alive connections carry its requests (60 s
// at most without a byte, 180 s in all, no cookies, no stored credentials), and
// is dropped, after invalidate(), when a setting changes.
//
// Every operation blocks on the network: call it on a worker thread, never on
// the GUI thread.
class EWSClient : public UnavailableMailOperations
{
public:
    struct Configuration
    {
        QUrl endpoint;
        QString username;
        QString password;
        QString exchangeVersion;
        // "Automatic" and "Basic" answer the server's password challenges;
        // any other value answers none.
        QString authMode;
        bool acceptSelfSignedCertificates = false;
        // The namespace under which a self-signed server's confirmed
        // certificate is pinned (the account id in lower case).
        QString certificatePinNamespace;

        bool operator==(const Configuration &other) const = default;
    };

    // The pause before the one repeat of a read after a transient failure.
    static constexpr std::chrono::milliseconds retryDelay{600};
    // The longest back-off of a busy server that a read waits out itself;
    // a longer one is thrown at once for the caller to schedule.
    static constexpr std::chrono::milliseconds maxServerBusyWait{15000};
    // Same-origin redirects followed for one request.
    static constexpr int maxRedirects = 5;

    // Performs no request. `pins` holds the confirmed certificates of
    // self-signed servers; `http` defaults to the network, `clock` to the
    // system's.
    explicit EWSClient(Configuration config, std::shared_ptr<ServerCertificatePins> pins = nullptr,
                       std::shared_ptr<HttpTransport> http = nullptr, std::shared_ptr<Clock> clock = nullptr);
    ~EWSClient() override;

    const Configuration &configuration() const { return m_config; }

    // The one way requests go: `action` is the EWS operation name ("GetFolder")
    // and `soapBody` the complete content of soap:Body, inserted unchanged.
    // A read is repeated once: 0.6 s after a transient network failure, or
    // after the back-off a busy server asked for when that is at most 15 s.
    // A write (EWSMutationBudget::isMutating) is made exactly once. Returns
    // the body of a 200 answer; the operation's parser checks its codes.
    // Throws EWSError, HttpTransportError, ServerCertificateError or
    // CancellationError (after invalidate()).
    QByteArray send(const QString &action, const QString &soapBody);
    // One attempt, without any repeat.
    QByteArray sendOnce(const QString &action, const QString &soapBody);

    // Whether a failure is worth the one repeat of a read: the connection
    // failed or timed out before an answer.
    static bool isTransient(const std::exception_ptr &error);

    // The response codes of a write whose change key no longer matches the
    // item; such a write is repaired once with latestChangeKey().
    static const QSet<QString> &staleChangeKeyCodes();
    // The item's current change key (GetItem, IdOnly; a read, so repeated
    // once like any read). Empty when the item has none. Throws as send(),
    // EWSError::responseError for an error code, and parseFailure "The
    // response contained no item id." when the answer names no item.
    QString latestChangeKey(const QString &itemId);

    // One GetFolder request (default shape) for `ref`.
    virtual EWSFolderInfo fetchFolderInfo(const MailFolderRef &ref);

    EWSFolderInfo fetchInboxInfo() override;
    EWSFolderInfo fetchFolderInfo(const QString &folderId) override;
    // --- Folders ------------------------------------------------------------

    // The identifiers of the well-known folders `names`, all resolved by one
    // IdOnly GetFolder; throws parseFailure "GetFolder did not resolve every
    // distinguished folder identity." unless each name gave one distinct folder.
    QSet<QString> distinguishedFolderIds(const QStringList &names);
    // Every folder below the well-known folder `under` (deep traversal), in
    // pages of `maxCount` (at least 1) until the server reports the last one.
    // A folder listed on two pages keeps its first place and its later data.
    QList<EWSFolder> findFolders(const QString &under, int maxCount);
    // The folders below the mail root that synchronisation walks: all but the
    // inbox itself and Sent Items, Deleted Items, Junk Email, Drafts, Outbox
    // (and Conversation History on Exchange 2013) with everything below them.
    MailFolderEnumeration findMailFoldersForSync(int maxCount) override;
    // An "IPF.Note" folder under `parentId`, or under the mail root when none.
    EWSFolder createFolder(const QString &displayName, const std::optional<QString> &parentId) override;
    void deleteFolderToDeletedItems(const QString &folderId) override;
    // Without a change key: the server checks no version.
    void renameFolder(const QString &folderId, const QString &displayName) override;

    static QString makeCreateFolderRequest(const QString &displayName, const std::optional<QString> &parentId);
    static QString makeRenameFolderRequest(const QString &folderId, const QString &displayName);

    // --- Item synchronisation -------------------------------------------------

    // One page of at most `maxChanges` of `folder`'s item changes since
    // `syncState` (none: the whole folder from the beginning), with the state
    // for the next call. A read, so repeated once like any read. When the
    // server refuses a given state as invalid, the folder is listed afresh
    // from no state in the same call and that page is marked
    // startsReplacementSnapshot; a refusal of the fresh listing is thrown.
    // Changes without an item identifier are left out and counted in
    // droppedChangeCount. Throws as send() and SyncFolderItemsParser::parse().
    SyncFolderResult syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState,
                               int maxChanges) override;
    // The SyncFolderItems request body (EWSSyncFolderItems::requestBody).
    static QString makeSyncFolderItemsRequest(const MailFolderRef &folder, const std::optional<QString> &syncState,
                                              int maxChanges);

    // --- Message reading and attachments -------------------------------------

    // A request refused before it is sent for naming too many items.
    using RequestLimitError = EWSRequestLimitError;
    // The most messages one attachment-metadata request may name.
    static constexpr int maxAttachmentMetadataItems = 10;

    // Each reading below is one GetItem (a read, so repeated once like any
    // read) with all the identifiers, escaped, in the order given. An empty
    // list returns an empty result without a request. Items the server could
    // not return are left out; the call fails with responseError only when
    // none was read and the answer's last code is an error. Throws as send()
    // and parseFailure for unreadable XML.

    // Each item's body reduced to its visible text; an item without a body
    // has no entry.
    QHash<QString, QString> fetchBodies(const QStringList &itemIds) override;
    // The reading pane's view of one message: the body as sent, the To, Cc
    // and Reply-To recipients, the attachments and the item class. Fails
    // with responseError only when no body came and the code is an error.
    EWSMessageDetail fetchMessageDetail(const QString &itemId) override;
    // Visible body, To addresses, conversation and message identifiers and
    // the complete attachment list of each item.
    QHash<QString, ItemDetails> fetchDetails(const QStringList &itemIds) override;
    // Each item's conversation identifier, empty when it came without one.
    QHash<QString, QString> fetchConversationIDs(const QStringList &itemIds) override;
    // Each item's attachments (inline ones and ones without a name or
    // identifier left out). Throws RequestLimitError::attachmentMetadata for
    // more than maxAttachmentMetadataItems, before any request.
    QHash<QString, QList<EWSAttachmentInfo>> fetchAttachmentMetadata(const QStringList &itemIds) override;

    // The decoded bytes of one file attachment (GetAttachment; a read, so
    // repeated once like any read). The answer goes to an owner-only file
    // ".quorvex-attachment-<UUID>.xml" in the temporary folder, never whole
    // into memory, and is decoded from there; the file is removed when the
    // attempt ends, whatever the outcome. Throws MailAttachmentDownloadError
    // ::tooLarge for an answer above 181,054,120 bytes or content above
    // 128 MiB; httpError "Exchange attachment download failed." for a status
    // other than 200; parseFailure for an unusable answer; responseError
    // when the server sent no content and an error code; otherwise as send().
    QByteArray fetchAttachmentData(const QString &attachmentId) override;
    static QString makeGetAttachmentRequest(const QString &attachmentId);

private:
    // One download attempt of `soapBody`, without any repeat.
    QByteArray fetchAttachmentOnce(const QString &soapBody);

public:
    // --- Moves and read state -------------------------------------------------

    // The most items one MoveItem request may carry; a larger move is refused
    // whole rather than split.
    static constexpr int maxMoveItems = 50;

    // One MoveItem request, sent once. Throws mutationLimitExceeded "MoveItem"
    // for more than 50 items (nothing sent); see verifyMoveItemsResponse().
    void moveItems(const QStringList &itemIds, const MailFolderRef &destination) override;
    // Sets the read flag with the item's change key (looked up when empty);
    // a stale key is looked up again and the update repeated once.
    MailItemIdentity setRead(const QString &itemId, const QString &changeKey, bool isRead) override;

    static QString makeMoveItemsRequest(const QStringList &itemIds, const MailFolderRef &destination);
    // Pairs the answer's outcomes with `requestedItemIds` by position. Throws
    // GraphTransportError::partialMove when only some moved, responseError
    // of the first failure when none did, and the answer's own error or a
    // parseFailure when the outcomes do not match the request in number.
    static void verifyMoveItemsResponse(const QByteArray &data, const QStringList &requestedItemIds);
    // `suppressReadReceipts` adds SuppressReadReceipts="true", which only the
    // Exchange 2013 schema and later know (supportsSuppressReadReceipts()).
    static QString makeReadFlagUpdateRequest(const QString &itemId, const QString &changeKey, bool isRead,
                                             bool suppressReadReceipts);
    // Whether requests of `exchangeVersion` may carry SuppressReadReceipts:
    // Exchange2013 and later, or a dated version ("V2015_10_05"); an older
    // or unknown version would fail schema validation with it.
    static bool supportsSuppressReadReceipts(const QString &exchangeVersion);

    // --- Calendar and meeting invitations -------------------------------------

    // Every event of the mailbox's calendar that overlaps [from, to), each
    // once, sorted by start (events without one first); empty without a
    // request when `to` is not after `from`. A window that the server cuts at
    // `maxCount` entries (at least 1) is read again in halves, so the result
    // is complete and may hold more than `maxCount` events; a one-second
    // window still cut fails with parseFailure.
    QList<EWSCalendarEvent> fetchCalendarEvents(const QDateTime &from, const QDateTime &to, int maxCount) override;
    // Creates the event in the mailbox's calendar without inviting anyone.
    // An empty location writes none; an absent body writes none.
    MailItemIdentity createCalendarEvent(const QString &subject, const QDateTime &start, const QDateTime &end,
                                         bool isAllDay, const QString &location,
                                         const std::optional<QString> &bodyText) override;
    // Returns the given identity unchanged without a request when nothing is
    // to change. An empty `changeKey` is looked up first; a key the server
    // calls stale is looked up again and the update tried once more.
    MailItemIdentity updateCalendarEvent(const QString &itemId, const QString &changeKey,
                                         const std::optional<QString> &subject,
                                         const std::optional<QString> &location,
                                         const std::optional<CalendarEventTimes> &times,
                                         const std::optional<QString> &bodyText) override;
    // Moves the event to Deleted Items; an event the server no longer has
    // counts as deleted.
    void deleteCalendarEvent(const QString &itemId) override;
    // The meeting details of a meeting request or cancellation message.
    EWSMeetingInvite fetchMeetingInvite(const QString &itemId) override;
    // Sends the answer to the organizer and keeps a copy in Sent Items. A
    // meeting message the server no longer has counts as answered, unless it
    // vanished between a stale-key refusal and the one repeat.
    void respondToMeetingRequest(const QString &itemId, MeetingRSVP response) override;
    // Removes a cancelled meeting from the calendar, by the same rules.
    void removeCancelledMeeting(const QString &itemId) override;

    // The zone whose offset an all-day event's start and end carry: the
    // system's current zone unless set. Set it before the client is shared
    // between threads.
    void setCalendarTimeZone(const QTimeZone &zone);

private:
    QTimeZone calendarTimeZone() const;
    // An all-day event's date in the calendar zone, any other in UTC.
    QString calendarDateText(const QDateTime &at, bool isAllDay) const;
    // The events of one window in answer order, split when cut.
    QList<EWSCalendarEvent> fetchCalendarEventsWindow(const QDateTime &from, const QDateTime &to, int maxCount,
                                                      int depth);
    // `element` is "AcceptItem", "TentativelyAcceptItem", "DeclineItem" or
    // "RemoveItem".
    void sendMeetingResponseObject(const QString &element, const QString &itemId);
    static QString makeMeetingResponseRequest(const QString &element, const QString &itemId,
                                              const QString &changeKey);

    std::optional<QTimeZone> m_calendarTimeZone;

public:
    // --- Outgoing drafts --------------------------------------------------------

    // The server's current copy of the draft, its body as text (GetItem, a
    // read). Throws as OutgoingDraftParser::parse().
    OutgoingServerDraft fetchOutgoingDraft(const QString &itemId) override;

    // The writes below are sent exactly once (never repeated after a failure
    // whose outcome is unknown) and return the item's identity after the
    // write. A successful answer that names no item throws parseFailure "The
    // response contained no item id.".

    // A reply (or reply-all) to `itemId` in Drafts with `newBodyText` above the
    // server's quote of the original; the server fills in subject and To. A
    // stale `changeKey` is looked up again and the create tried once more.
    MailItemIdentity createReplyDraft(const QString &itemId, const QString &changeKey, const QString &newBodyText,
                                      bool replyAll, const QStringList &ccRecipients) override;
    // A new message in Drafts with a text body.
    MailItemIdentity createMessageDraft(const QString &subject, const QString &body, const QStringList &toRecipients,
                                        const QStringList &ccRecipients, const QStringList &bccRecipients) override;
    // Writes the operation identifier into the draft's extended property.
    MailItemIdentity stampReplyDraft(const QString &itemId, const QString &changeKey,
                                     const QString &operationId) override;
    // Rewrites the fetched draft at its fetched version; throws
    // OutgoingMailError(serverDraftChanged) without a request when it is no
    // longer a draft, and the server's conflict error as it comes.
    MailItemIdentity updateOutgoingDraft(const OutgoingServerDraft &draft, const OutgoingDraftUpdate &update) override;
    // SendItem with the copy saved in Sent Items. A failure may leave the
    // message sent (a cut connection, say): ask findSentItem() before sending
    // again.
    void sendDraft(const QString &itemId, const QString &changeKey);
    // sendDraft() of a fetched draft; throws OutgoingMailError
    // (serverDraftChanged) without a request when it is no longer a draft.
    void sendOutgoingDraft(const OutgoingServerDraft &draft) override;
    // Moves the draft to Deleted Items, but only while it is still a draft at
    // version `changeKey` (read first); otherwise throws OutgoingMailError
    // (serverDraftChanged) and the server copy stays. A draft the server no
    // longer has ("ErrorItemNotFound") counts as deleted.
    void deleteDraft(const QString &itemId, const QString &changeKey) override;
    // The first message directly in Sent Items stamped with `operationId`
    // (a read); none when nothing matches or `operationId` is empty (then
    // without a request).
    std::optional<MailItemIdentity> findSentItem(const QString &operationId) override;

    // The request bodies; every value is escaped.
    static QString makeReplyDraftCreateRequest(const QString &itemId, const QString &changeKey,
                                               const QString &newBodyText, bool replyAll,
                                               const QStringList &ccRecipients);
    static QString makeNewMessageDraftCreateRequest(const QString &subject, const QString &body,
                                                    const QStringList &toRecipients, const QStringList &ccRecipients,
                                                    const QStringList &bccRecipients);
    static QString makeReplyDraftMarkerUpdateRequest(const QString &itemId, const QString &changeKey,
                                                     const QString &operationId);
    static QString makeOutgoingDraftUpdateRequest(const OutgoingServerDraft &draft, const OutgoingDraftUpdate &update);
    static QString makeSendDraftRequest(const QString &itemId, const QString &changeKey);
    static QString makeDeleteDraftRequest(const QString &itemId, const QString &changeKey);
    static QString makeFindSentItemRequest(const QString &operationId);

    // Running requests finish; a waiting repeat ends, and later calls fail,
    // with a cancellation error.
    void invalidate() override;
    bool isInvalidated() const { return m_invalidation.isCancelled(); }

private:
    // The scheme check, the write budget and the SOAP request.
    HttpRequest makeRequest(const QString &action, const QString &soapBody);
    QByteArray checkedAnswer(HttpRequest request);
    // send()'s repeat of a read around `attempt`.
    QByteArray readRepeatedOnce(const std::function<QByteArray()> &attempt);
    // The answer to `request` from the configured origin: `exchange` sends
    // each hop; a redirect to the same origin is followed, any other answer
    // returned. Transport failures are mapped as for every request.
    HttpResponse answerFollowingRedirects(HttpRequest request,
                                          const std::function<HttpResponse(const HttpRequest &)> &exchange);
    void throwIfInvalidated() const;

    Configuration m_config;
    std::shared_ptr<ServerCertificatePins> m_pins;
    std::shared_ptr<HttpTransport> m_http;
    std::shared_ptr<Clock> m_clock;
    EWSMutationBudget m_budget;
    CancellationToken m_invalidation;
};
