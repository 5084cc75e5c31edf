#pragma once

#include "accounts/MailItemIdentity.h"
#include "mail/OutgoingDraftUpdate.h"
#include "mail/OutgoingServerDraft.h"

#include <QString>

#include <optional>

// The server-draft operations through which outgoing delivery sends a message
// at most once: the server draft is stamped with the message's operation
// identifier, and after a send whose outcome is unknown delivery asks
// findSentItem() for a copy with that identifier before it sends again.
//
// Every operation blocks on the network (call it on a worker thread) and
// throws the transport's errors (EWSError and the like); a draft that is no
// longer the draft delivery knows fails with OutgoingMailError
// (serverDraftChanged). Writes are never repeated by the transport itself.
class OutgoingDeliveryTransport
{
public:
    virtual ~OutgoingDeliveryTransport() = default;

    // The server's current copy of the draft.
    virtual OutgoingServerDraft fetchOutgoingDraft(const QString &itemId) = 0;
    // Rewrites the fetched draft's subject, recipients and (when given) body;
    // returns the draft's identity after the write.
    virtual MailItemIdentity updateOutgoingDraft(const OutgoingServerDraft &draft,
                                                 const OutgoingDraftUpdate &update) = 0;
    // Stamps the draft with `operationId`; returns its identity after the write.
    virtual MailItemIdentity stampReplyDraft(const QString &itemId, const QString &changeKey,
                                             const QString &operationId) = 0;
    // Sends the fetched draft, keeping a copy in Sent Items.
    virtual void sendOutgoingDraft(const OutgoingServerDraft &draft) = 0;
    // The sent copy that carries `operationId`, or none when there is none.
    virtual std::optional<MailItemIdentity> findSentItem(const QString &operationId) = 0;
};
