#pragma once

#include <QDateTime>

enum class TeamPresenceState { online, away };

// A member's live presence as pulled pages report it, until it expires.
struct TeamMemberPresence
{
    TeamPresenceState state = TeamPresenceState::away;
    QDateTime expiresAt;

    bool operator==(const TeamMemberPresence &) const = default;
};
