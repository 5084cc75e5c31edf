#include "domain/TeamChatMessage.h"

#include "domain/Hashing.h"

size_t qHash(const TeamChatMessage &message, size_t seed)
{
    return Hashing::combine(seed, message.id, message.channelId, message.body, message.senderMemberId,
                            message.senderName, message.sentAt, message.seq, message.pending, message.mentions,
                            message.refs, message.reactions, message.editedAt, message.mutationHLC,
                            message.createOpID, message.threadRootID, message.replyCount,
                            message.unreadReplyCount, message.replyParticipantMemberIDs, message.lastReplyAt,
                            message.isDeleted);
}
