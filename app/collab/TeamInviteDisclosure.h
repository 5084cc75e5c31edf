#pragma once

#include <QString>

#include <optional>

// A newly created invitation key with its one-time code, as the lab server
// answers its creation. The sync client exposes it as
// TeamSyncClient::MintedInvite.
struct TeamMintedInvite
{
    QString code; // secret: shown once, never logged
    QString inviteId;
    QString role;
    std::optional<QString> email;
    qint64 maxUses = 0;
    qint64 expiresAt = 0;
    qint64 createdAt = 0;

    bool operator==(const TeamMintedInvite &) const = default;
};

// One invitation key shown to an administrator of one account until its code
// was copied.
struct TeamInviteDisclosure
{
    QString accountID;
    QString serverURL;
    QString workspaceID;
    TeamMintedInvite invite;
    bool wasCopied = false;
    bool isKnownInactive = false;
    // Until when it is shown, on the monotonic clock (milliseconds).
    qint64 availabilityDeadline = 0;

    bool operator==(const TeamInviteDisclosure &) const = default;
};
