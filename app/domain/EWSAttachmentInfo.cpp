#include "domain/EWSAttachmentInfo.h"

#include "domain/Hashing.h"

size_t qHash(const EWSAttachmentInfo &attachment, size_t seed) noexcept
{
    return Hashing::combine(seed, attachment.id, attachment.name, attachment.contentType, attachment.isFile,
                            attachment.size);
}
