#pragma once

#include "domain/TeamChatMessage.h"

// One entry of the chat's activity feed: a message that mentions the member
// or replies in a thread the member follows.
struct TeamChatActivityItem
{
    TeamChatMessage message;
    bool unread = false;
    bool mentioned = false;

    bool operator==(const TeamChatActivityItem &) const = default;
};
