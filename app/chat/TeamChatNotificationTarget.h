#pragma once

#include <QString>

#include <optional>

// The message a chat notification or an activity entry leads to.
struct TeamChatNotificationTarget
{
    QString accountID;
    QString workspaceID;
    QString channelID;
    QString messageID;
    std::optional<QString> rootID; // the thread root for a reply

    bool operator==(const TeamChatNotificationTarget &) const = default;
};
