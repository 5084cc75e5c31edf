#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

enum class OutgoingMessageKind { reply, newMessage };

// How far delivery of an outgoing message got; kept so that an interrupted
// send can be recognised after a restart.
enum class OutgoingStatus {
    draft,           // saved locally only
    savedDraft,      // saved as a draft on the server (serverDraftId set)
    queued,          // claimed for sending, not yet handed to the server
    sending,         // the send request is under way
    deliveryUnknown, // a send was interrupted; whether it went out must be established first
    failed,          // delivery failed; lastError holds the sentence
    sent,            // delivered
};

QString toRaw(OutgoingMessageKind kind);
QString toRaw(OutgoingStatus status);
template<>
std::optional<OutgoingMessageKind> fromRaw<OutgoingMessageKind>(const QString &raw);
template<>
std::optional<OutgoingStatus> fromRaw<OutgoingStatus>(const QString &raw);

// Every status in declared order.
QList<OutgoingStatus> allOutgoingStatuses();

// The statuses in which the user may still edit the message: draft,
// savedDraft and failed.
bool allowsEditing(OutgoingStatus status);

inline size_t qHash(OutgoingMessageKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

inline size_t qHash(OutgoingStatus status, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(status), seed);
}

// A message the user writes (a reply or a new message), saved locally first and
// then delivered through server drafts.
struct OutgoingMessage
{
    // Identity of the operation; also written onto the server draft so that the
    // sent copy is recognised when synchronisation brings it back.
    QString operationId;
    OutgoingMessageKind messageKind = OutgoingMessageKind::newMessage;
    QString referenceItemId;    // the answered message; empty for a new message
    QString referenceChangeKey; // its change key when the reply was prepared
    QString subject;
    QString recipientSummary; // one line for lists
    QString toRecipients;     // as the user entered them
    QString ccRecipients;
    QString bccRecipients;
    QString body;
    bool replyAll = false;
    OutgoingStatus status = OutgoingStatus::draft;
    std::optional<QString> serverDraftId;
    std::optional<QString> serverDraftChangeKey; // as last written
    std::optional<QString> sentItemId;           // the sent copy, once found
    std::optional<QString> lastError;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> sentAt;
    std::optional<QString> serverDraftBody; // the body as last written into the server draft
    bool replyRecipientsEdited = false;

    bool operator==(const OutgoingMessage &other) const = default;
};

size_t qHash(const OutgoingMessage &message, size_t seed = 0) noexcept;
