#include "domain/EWSMessageDetail.h"

#include "domain/Hashing.h"

QStringList EWSMessageDetail::attachmentNames() const
{
    QStringList names;
    names.reserve(attachments.size());
    for (const EWSAttachmentInfo &attachment : attachments)
        names.append(attachment.name);
    return names;
}

size_t qHash(const EWSMessageDetail &detail, size_t seed) noexcept
{
    return Hashing::combine(seed, detail.body, detail.bodyIsHTML, detail.toRecipients, detail.ccRecipients,
                            detail.attachments, detail.itemClass, detail.replyTo, detail.bccRecipients);
}
