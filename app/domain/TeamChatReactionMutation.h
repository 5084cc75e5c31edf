#pragma once

#include "domain/TeamChatReaction.h"

#include <QHash>
#include <QString>

// One member's reaction to one message, as an operation. A member holds at
// most one reaction per message: a newer one replaces the older whatever its
// kind, and a cleared one (`isActive` false) stays as an inactive entry so
// that replaying an older operation cannot bring it back.
struct TeamChatReactionMutation
{
    QString opID;
    QString messageID;
    QString authorMemberID;
    TeamChatReactionKind reaction = TeamChatReactionKind::agree;
    bool isActive = true;
    QString hlc;

    bool operator==(const TeamChatReactionMutation &) const = default;
};

size_t qHash(const TeamChatReactionMutation &mutation, size_t seed = 0);
