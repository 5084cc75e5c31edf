#include "domain/Email.h"

#include "domain/Hashing.h"
#include "domain/Localized.h"

QString Email::fromDisplay() const
{
    if (!fromName.isEmpty())
        return fromName;
    if (!fromEmail.isEmpty())
        return fromEmail;
    return localized(QStringLiteral("Unknown Sender"));
}

size_t qHash(const Email &email, size_t seed) noexcept
{
    return Hashing::combine(seed, email.id, email.changeKey, email.conversationId, email.internetMessageId,
                            email.subject, email.fromName, email.fromEmail, email.recipients, email.dateReceived,
                            email.isRead, email.hasAttachments, email.isOutgoing, email.isFlagged, email.body,
                            email.tags, email.todoDetection, email.aiStatus, email.aiError, email.spamLabel,
                            email.spamScore, email.actionLabel, email.actionScore, email.triageStatus,
                            email.quorvexOperationId, email.folder);
}
