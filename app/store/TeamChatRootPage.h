#pragma once

#include "domain/TeamChatMessage.h"

#include <QList>

// A page of a channel's top-level messages (its roots), oldest first.
struct TeamChatRootPage
{
    QList<TeamChatMessage> messages;
    bool hasOlderMessages = false; // listed roots older than the first exist

    bool operator==(const TeamChatRootPage &) const = default;
};
