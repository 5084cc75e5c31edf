#pragma once

#include "collab/TeamMemberChannelAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

// One private mark of the member on the team chat that follows the member
// from device to device: kind "read" or "saved" (a message id), "mute" (a
// channel id) or "follow" (a thread root id). `value` false undoes the mark.
// Records compare by (hlc, opId) as byte-wise text.
struct TeamAttentionRecord
{
    QString kind;
    QString targetId;
    bool value = false;
    QString hlc;
    QString opId;

    bool operator==(const TeamAttentionRecord &) const = default;
};

// One page pulled from the server's attention log.
struct TeamAttentionPage
{
    QList<TeamAttentionRecord> records;
    qint64 head = 0; // the log's newest position
    qint64 next = 0; // where the next pull starts
    QString logEpoch;
    qint64 accessVersion = 0;
    TeamMemberChannelAccess channelAccess;

    bool operator==(const TeamAttentionPage &) const = default;
};

// The server's answer to pushed attention records.
struct TeamAttentionResult
{
    QList<TeamAttentionRecord> records;
    QStringList acknowledged; // op ids
    QStringList unavailable;  // op ids whose target the member may not see

    bool operator==(const TeamAttentionResult &) const = default;
};
