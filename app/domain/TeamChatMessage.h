#pragma once

#include "domain/TeamChatReaction.h"
#include "domain/TeamChatRef.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One message of a team chat channel, identified by `id` and compared and
// hashed by all of its fields. Clock stamps are hybrid-logical-clock texts
// that order as plain text.
struct TeamChatMessage
{
    QString id;
    QString channelId;
    QString body; // chat markdown, research fences included
    QString senderMemberId;
    QString senderName;
    QDateTime sentAt;
    std::optional<qint64> seq; // given by the lab server; absent until it has come back
    bool pending = false; // a local creation, edit or deletion waits in the outbox
    QStringList mentions; // member identifiers
    QList<TeamChatRef> refs;
    QList<TeamChatReactionSummary> reactions; // one per kind given
    std::optional<QDateTime> editedAt;
    QString mutationHLC; // stamp of the last edit or deletion applied; empty if none
    QString createOpID;
    QString threadRootID; // empty for a channel message, else the root's id

    // Filled for thread roots when a channel page is read.
    int replyCount = 0; // replies not deleted
    int unreadReplyCount = 0;
    QStringList replyParticipantMemberIDs;
    std::optional<QDateTime> lastReplyAt;

    bool isDeleted = false; // kept as a tombstone, e.g. for a root with replies

    bool operator==(const TeamChatMessage &) const = default;
};

size_t qHash(const TeamChatMessage &message, size_t seed = 0);

// A thread as loaded: its root and the newest replies up to the page size.
struct TeamChatThreadPage
{
    TeamChatMessage root;
    QList<TeamChatMessage> replies;
    bool hasOlderReplies = false;

    bool operator==(const TeamChatThreadPage &) const = default;
};

// A position in a channel's message list, which is ordered by `sentAt` and
// then by `id` byte by byte; a page loaded before a cursor holds messages
// strictly earlier in that order.
struct TeamChatMessageCursor
{
    QDateTime sentAt;
    QString id;

    bool operator==(const TeamChatMessageCursor &) const = default;
};
