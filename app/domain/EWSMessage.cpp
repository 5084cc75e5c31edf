#include "domain/EWSMessage.h"

#include "domain/Hashing.h"

size_t qHash(const EWSMessage &message, size_t seed) noexcept
{
    return Hashing::combine(seed, message.id, message.changeKey, message.subject, message.from,
                            message.dateReceived, message.isRead, message.hasAttachments, message.preview);
}
