#include "domain/BlockedSender.h"

#include "domain/Hashing.h"

size_t qHash(const BlockedSender &sender, size_t seed) noexcept
{
    return Hashing::combine(seed, sender.address, sender.displayName, sender.createdAt);
}
