#pragma once

#include "collab/TeamMemberChannelAccess.h"

// The collaboration protocol client of the lab server. So far only the types
// the store shares with it.
class TeamSyncClient
{
public:
    using MemberChannelAccess = TeamMemberChannelAccess;
};
