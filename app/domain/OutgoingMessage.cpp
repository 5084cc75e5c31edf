#include "domain/OutgoingMessage.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<OutgoingMessageKind> kOutgoingMessageKinds[] = {
    {OutgoingMessageKind::reply, u"reply"},
    {OutgoingMessageKind::newMessage, u"newMessage"},
};

constexpr RawValue::Entry<OutgoingStatus> kStatuses[] = {
    {OutgoingStatus::draft, u"draft"},
    {OutgoingStatus::savedDraft, u"savedDraft"},
    {OutgoingStatus::queued, u"queued"},
    {OutgoingStatus::sending, u"sending"},
    {OutgoingStatus::deliveryUnknown, u"deliveryUnknown"},
    {OutgoingStatus::failed, u"failed"},
    {OutgoingStatus::sent, u"sent"},
};

} // namespace

QString toRaw(OutgoingMessageKind kind)
{
    return RawValue::text(kOutgoingMessageKinds, kind);
}

QString toRaw(OutgoingStatus status)
{
    return RawValue::text(kStatuses, status);
}

template<>
std::optional<OutgoingMessageKind> fromRaw<OutgoingMessageKind>(const QString &raw)
{
    return RawValue::find(kOutgoingMessageKinds, raw);
}

template<>
std::optional<OutgoingStatus> fromRaw<OutgoingStatus>(const QString &raw)
{
    return RawValue::find(kStatuses, raw);
}

QList<OutgoingStatus> allOutgoingStatuses()
{
    return RawValue::cases(kStatuses);
}

bool allowsEditing(OutgoingStatus status)
{
    return status == OutgoingStatus::draft || status == OutgoingStatus::savedDraft || status == OutgoingStatus::failed;
}

size_t qHash(const OutgoingMessage &message, size_t seed) noexcept
{
    return Hashing::combine(seed, message.operationId, message.messageKind, message.referenceItemId,
                            message.referenceChangeKey, message.subject, message.recipientSummary,
                            message.toRecipients, message.ccRecipients, message.bccRecipients, message.body,
                            message.replyAll, message.status, message.serverDraftId, message.serverDraftChangeKey,
                            message.sentItemId, message.lastError, message.createdAt, message.updatedAt,
                            message.sentAt, message.serverDraftBody, message.replyRecipientsEdited);
}
