#pragma once

#include <QByteArray>
#include <QJsonObject>

// Which collaboration features the lab administrator lets this member use, as
// the lab server reports it. The sync client exposes it as
// TeamSyncClient::MemberFeatureAccess.
struct TeamMemberFeatureAccess
{
    bool chat = true;
    bool people = true;
    bool projects = true;
    bool notepad = true;
    bool tasks = true;
    bool labLinks = true;

    // Every feature allowed: what a member has before the server said more.
    static TeamMemberFeatureAccess allAllowed() { return {}; }
    bool isAllAllowed() const { return *this == allAllowed(); }

    // The compact JSON object with the six members in declaration order.
    QByteArray toJsonBytes() const;
    // "chat", "people", "projects" and "notepad" are required; a missing
    // "tasks" or "labLinks" (servers before those features) reads as false.
    // Throws DecodingError.
    static TeamMemberFeatureAccess fromJson(const QJsonObject &object);

    bool operator==(const TeamMemberFeatureAccess &) const = default;
};
