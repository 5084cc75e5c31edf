#include "accounts/UnavailableMailOperations.h"

#include "domain/Localized.h"

MailOperationUnavailableError::MailOperationUnavailableError(const char *operation)
    : std::runtime_error(
          localized(QStringLiteral("This mail operation is not available for this account yet.")).toStdString())
    , m_operation(QString::fromLatin1(operation))
{
}

namespace {

[[noreturn]] void unavailable(const char *operation)
{
    throw MailOperationUnavailableError(operation);
}

} // namespace

EWSFolderInfo UnavailableMailOperations::fetchInboxInfo() { unavailable("fetchInboxInfo"); }
QHash<QString, QString> UnavailableMailOperations::fetchBodies(const QStringList &) { unavailable("fetchBodies"); }
EWSMessageDetail UnavailableMailOperations::fetchMessageDetail(const QString &) { unavailable("fetchMessageDetail"); }
SyncFolderResult UnavailableMailOperations::syncItems(const MailFolderRef &, const std::optional<QString> &, int)
{
    unavailable("syncItems");
}
MailFolderEnumeration UnavailableMailOperations::findMailFoldersForSync(int) { unavailable("findMailFoldersForSync"); }
QHash<QString, ItemDetails> UnavailableMailOperations::fetchDetails(const QStringList &) { unavailable("fetchDetails"); }
QHash<QString, QString> UnavailableMailOperations::fetchConversationIDs(const QStringList &)
{
    unavailable("fetchConversationIDs");
}
QHash<QString, QList<EWSAttachmentInfo>> UnavailableMailOperations::fetchAttachmentMetadata(const QStringList &)
{
    unavailable("fetchAttachmentMetadata");
}
QByteArray UnavailableMailOperations::fetchAttachmentData(const QString &) { unavailable("fetchAttachmentData"); }
void UnavailableMailOperations::moveItems(const QStringList &, const MailFolderRef &) { unavailable("moveItems"); }
MailItemIdentity UnavailableMailOperations::setRead(const QString &, const QString &, bool) { unavailable("setRead"); }
EWSFolderInfo UnavailableMailOperations::fetchFolderInfo(const QString &) { unavailable("fetchFolderInfo"); }
EWSFolder UnavailableMailOperations::createFolder(const QString &, const std::optional<QString> &)
{
    unavailable("createFolder");
}
void UnavailableMailOperations::deleteFolderToDeletedItems(const QString &) { unavailable("deleteFolderToDeletedItems"); }
void UnavailableMailOperations::renameFolder(const QString &, const QString &) { unavailable("renameFolder"); }
MailItemIdentity UnavailableMailOperations::createReplyDraft(const QString &, const QString &, const QString &, bool,
                                                             const QStringList &)
{
    unavailable("createReplyDraft");
}
MailItemIdentity UnavailableMailOperations::createMessageDraft(const QString &, const QString &, const QStringList &,
                                                               const QStringList &, const QStringList &)
{
    unavailable("createMessageDraft");
}
void UnavailableMailOperations::deleteDraft(const QString &, const QString &) { unavailable("deleteDraft"); }
QList<EWSCalendarEvent> UnavailableMailOperations::fetchCalendarEvents(const QDateTime &, const QDateTime &, int)
{
    unavailable("fetchCalendarEvents");
}
MailItemIdentity UnavailableMailOperations::createCalendarEvent(const QString &, const QDateTime &, const QDateTime &,
                                                                bool, const QString &, const std::optional<QString> &)
{
    unavailable("createCalendarEvent");
}
MailItemIdentity UnavailableMailOperations::updateCalendarEvent(const QString &, const QString &,
                                                                const std::optional<QString> &,
                                                                const std::optional<QString> &,
                                                                const std::optional<CalendarEventTimes> &,
                                                                const std::optional<QString> &)
{
    unavailable("updateCalendarEvent");
}
void UnavailableMailOperations::deleteCalendarEvent(const QString &) { unavailable("deleteCalendarEvent"); }
EWSMeetingInvite UnavailableMailOperations::fetchMeetingInvite(const QString &) { unavailable("fetchMeetingInvite"); }
void UnavailableMailOperations::respondToMeetingRequest(const QString &, MeetingRSVP)
{
    unavailable("respondToMeetingRequest");
}
void UnavailableMailOperations::removeCancelledMeeting(const QString &) { unavailable("removeCancelledMeeting"); }
OutgoingServerDraft UnavailableMailOperations::fetchOutgoingDraft(const QString &)
{
    unavailable("fetchOutgoingDraft");
}
MailItemIdentity UnavailableMailOperations::updateOutgoingDraft(const OutgoingServerDraft &,
                                                                const OutgoingDraftUpdate &)
{
    unavailable("updateOutgoingDraft");
}
MailItemIdentity UnavailableMailOperations::stampReplyDraft(const QString &, const QString &, const QString &)
{
    unavailable("stampReplyDraft");
}
void UnavailableMailOperations::sendOutgoingDraft(const OutgoingServerDraft &) { unavailable("sendOutgoingDraft"); }
std::optional<MailItemIdentity> UnavailableMailOperations::findSentItem(const QString &)
{
    unavailable("findSentItem");
}
