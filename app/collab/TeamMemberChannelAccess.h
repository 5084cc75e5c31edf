#pragma once

#include "domain/RawValue.h"

#include <QString>
#include <QStringList>

#include <optional>

// Which channels and conversations one lab member may see, as the lab server
// reports it. The sync client exposes it as TeamSyncClient::MemberChannelAccess.
struct TeamMemberChannelAccess
{
    enum class Mode {
        all,      // every channel, but only the listed conversations
        selected, // only the listed channels and conversations
    };

    Mode mode = Mode::all;
    QStringList channelIds;
    QStringList conversationIds;

    // A conversation id ("dm:", "group:" or "private:" prefix) only when it
    // is listed; any other id in mode `all`, or in mode `selected` when it is
    // among the listed channels.
    bool allows(const QString &id) const;

    bool operator==(const TeamMemberChannelAccess &) const = default;
};

QString toRaw(TeamMemberChannelAccess::Mode mode);
template<>
std::optional<TeamMemberChannelAccess::Mode> fromRaw<TeamMemberChannelAccess::Mode>(const QString &raw);
