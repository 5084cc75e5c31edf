#pragma once

#include "domain/TeamChannel.h"
#include "domain/TeamChannelMutation.h"
#include "domain/TeamChatMessage.h"
#include "domain/TeamChatMutation.h"
#include "domain/TeamChatReactionMutation.h"
#include "lab/TeamLabLink.h"
#include "workspace/TeamNoteMutation.h"
#include "workspace/TeamPerson.h"
#include "workspace/TeamPersonGroup.h"
#include "workspace/TeamProjectMutation.h"
#include "workspace/TeamTaskAssignmentNotification.h"
#include "workspace/TeamTaskMutation.h"
#include "workspace/TeamTaskWorkflow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One operation of this device that a pulled page contains.
struct TeamAcknowledgedOperation
{
    QString opID;
    QString entityID; // the envelope's "entityId" ("column:" + id for a board column)
    QString feature;  // "chat", "people", "projects", "notepad", "tasks" or "labLinks"
    QByteArray payload; // the operation as the page carries it, serialised again
    qint64 seq = 0;     // its position in the server's log

    bool operator==(const TeamAcknowledgedOperation &) const = default;
};

// Where a page sits in the server's log.
struct TeamPageCursor
{
    // The stored cursor the page was pulled from. The page is applied only
    // while the store still holds it: a rewind, replay or discard that ran
    // while the page was on its way moved the cursor, and writing the page's
    // position over it would skip the log it asked for again.
    qint64 pulledFrom = 0;
    // The position to store with the page: the sequence of its last
    // operation, or `pulledFrom` for a page without operations.
    qint64 reached = 0;

    bool operator==(const TeamPageCursor &) const = default;
};

// One page of pulled operations, applied in one transaction. Within each list
// the records are applied in list order.
struct TeamRemotePage
{
    QList<TeamChannel> channels; // rows to make known (archived is not read)
    QList<TeamChannelMutation> channelMutations;
    QList<TeamChatMessage> messages;
    QList<TeamChatMutation> mutations; // edits and deletes, staged until their message is there
    QList<TeamChatReactionMutation> reactionMutations;
    QList<TeamPersonMutation> personMutations;
    QList<TeamPersonGroupMutation> personGroupMutations;
    QList<TeamProjectMutation> projectMutations;
    QList<TeamLabLinkMutation> labLinkMutations;
    QList<TeamTaskMutation> taskMutations;
    QList<TeamTaskWorkflowMutation> taskWorkflowMutations; // board columns and placements
    QList<TeamNoteMutation> noteMutations;
    // Handed unchanged to the assignment observation of the page's tasks.
    std::optional<TeamTaskAssignmentNotificationContext> taskAssignmentNotificationContext;
    QList<TeamAcknowledgedOperation> acknowledgedOperations;
    QString selfMemberID;
    std::optional<QString> protectedChannelID;
    // Absent for a call that only stores channels: the cursor is left alone.
    std::optional<TeamPageCursor> cursor;

    bool operator==(const TeamRemotePage &) const = default;
};

struct TeamRemoteApplyResult
{
    // The clock stamps of the changes that took effect, in the order they
    // were applied; the caller advances this device's clock past them.
    QStringList appliedStamps;
    // Set when nothing was written because the stored cursor is no longer
    // the one the page was pulled from; the caller pulls again from
    // teamCursor().
    bool cursorMoved = false;

    bool operator==(const TeamRemoteApplyResult &) const = default;
};
