#pragma once

#include "collab/TeamMemberChannelAccess.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The member's channel grant as the account keeps it between launches
// (account defaults, "collaboration.serverChannelAccess.v1"), tied to the
// session it was granted in.
struct StoredTeamChannelAccess
{
    QString serverURL;
    QString workspaceID;
    QString memberID;
    TeamMemberChannelAccess access;
    qint64 version = 0;

    static inline const QString key = QStringLiteral("collaboration.serverChannelAccess.v1");

    // Compact JSON: serverURL, workspaceID, memberID, access {mode,
    // channelIds, conversationIds}, version.
    QByteArray toJsonBytes() const;
    // The stored grant when the bytes decode and it belongs to exactly this
    // server, workspace and member.
    static std::optional<StoredTeamChannelAccess> restore(const QByteArray &bytes, const QString &serverURL,
                                                          const QString &workspaceID, const QString &memberID);

    bool operator==(const StoredTeamChannelAccess &) const = default;
};
