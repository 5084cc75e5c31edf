#pragma once

#include <QString>

#include <optional>

// One member of the lab as the server lists it; revoked members stay in the
// list. The sync client exposes it as TeamSyncClient::Member.
struct TeamSyncMember
{
    QString memberId;
    QString displayName;
    std::optional<QString> email;
    QString role; // "admin", "member" or a text the server adds later
    bool revoked = false;

    bool operator==(const TeamSyncMember &) const = default;
};
