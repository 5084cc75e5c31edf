#pragma once

#include "collab/TeamMemberChannelAccess.h"
#include "collab/TeamMemberFeatureAccess.h"
#include "collab/TeamPendingAcceptance.h"
#include "collab/TeamSyncClientError.h"
#include "collab/TeamSyncMember.h"

// The collaboration protocol client of the lab server. So far only the types
// the store and the application state share with it.
class TeamSyncClient
{
public:
    using MemberChannelAccess = TeamMemberChannelAccess;
    using MemberFeatureAccess = TeamMemberFeatureAccess;
    using PendingAcceptance = TeamPendingAcceptance;
    using InvitationPreview = TeamInvitationPreview;
    using ClientError = TeamSyncClientError;
    using Member = TeamSyncMember;

    static QString makeMemberToken() { return TeamMemberToken::make(); }
};
