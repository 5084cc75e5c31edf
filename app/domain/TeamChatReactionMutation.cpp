#include "domain/TeamChatReactionMutation.h"

#include "domain/Hashing.h"

size_t qHash(const TeamChatReactionMutation &mutation, size_t seed)
{
    return Hashing::combine(seed, mutation.opID, mutation.messageID, mutation.authorMemberID, mutation.reaction,
                            mutation.isActive, mutation.hlc);
}
