#pragma once

#include <QString>

// A workspace member as the lab directory shows it.
struct TeamCollaborationMember
{
    QString memberID;
    QString displayName;
    QString email; // trimmed, lower case; empty when unknown
    QString role;
    bool isCurrentUser = false;

    bool operator==(const TeamCollaborationMember &) const = default;
};
