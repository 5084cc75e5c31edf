#pragma once

#include "workspace/TeamNoteItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The records the store's shared notepad operations exchange with their
// callers, besides the shared workspace models.

// One team_notes row as it is stored.
struct StoredTeamNoteSnapshot
{
    QString id;
    std::optional<QString> parentID; // none for a thread root
    QString text;
    std::optional<QString> body; // none when empty
    QString authorMemberID;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool isArchived = false;
    bool isDeleted = false;

    bool operator==(const StoredTeamNoteSnapshot &) const = default;
};

// One page of the Shared Notepad.
struct TeamNotepadPage
{
    QList<TeamNoteItem> items;
    int totalRoots = 0;    // threads matching the query
    int activeRoots = 0;   // of those, not archived
    int archivedRoots = 0; // totalRoots - activeRoots

    bool operator==(const TeamNotepadPage &) const = default;
};

// Whether a local notepad edit was queued for the lab server.
struct TeamNoteMutationEnqueueResult
{
    enum class Kind {
        enqueued,    // the mirror holds the change and the outbox the operation
        unchanged,   // nothing was written
        liveReplies, // deleting one's own thread that still has live replies
    };

    Kind kind = Kind::unchanged;
    int liveReplyCount = 0; // for liveReplies: at least 1

    static TeamNoteMutationEnqueueResult enqueued() { return {Kind::enqueued, 0}; }
    static TeamNoteMutationEnqueueResult unchanged() { return {Kind::unchanged, 0}; }
    static TeamNoteMutationEnqueueResult liveReplies(int count) { return {Kind::liveReplies, count}; }

    bool operator==(const TeamNoteMutationEnqueueResult &) const = default;
};

// The composer draft a queued notepad operation came from; it is cleared
// only while it still holds exactly the posted text and body.
struct TeamNotepadDraftClearRequest
{
    struct Target
    {
        enum class Kind { reply, edit, newThread };

        Kind kind = Kind::newThread;
        QString id; // the thread root for reply, the item for edit; empty for newThread

        static Target reply(const QString &rootID) { return {Kind::reply, rootID}; }
        static Target edit(const QString &itemID) { return {Kind::edit, itemID}; }
        static Target newThread() { return {Kind::newThread, QString()}; }

        bool operator==(const Target &) const = default;
    };

    QString accountID;
    QString workspaceID;
    Target target;
    QString expectedText;
    QString expectedBodyText;

    bool operator==(const TeamNotepadDraftClearRequest &) const = default;
};
