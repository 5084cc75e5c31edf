#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Where the member's own changes to a note stand with the lab server.
enum class TeamNoteSyncState {
    synced,
    pending,
    blocked, // waits behind a rejected operation
    failed,  // rejected by the server
};

QString toRaw(TeamNoteSyncState state);
template<>
std::optional<TeamNoteSyncState> fromRaw<TeamNoteSyncState>(const QString &raw);

// A shared notepad note as the Shared Notepad screen shows it: a thread
// root (no parent) or a reply under one.
struct TeamNoteItem
{
    QString id;
    std::optional<QString> parentID;
    QString text;
    std::optional<QString> body;
    QString authorMemberID;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool isArchived = false;           // a reply inherits its root's archiving
    bool isDeletedPlaceholder = false; // a deleted root kept for its live replies
    bool isPinned = false;
    bool isUnread = false;
    int replyCount = 0; // live replies of the note's thread
    TeamNoteSyncState syncState = TeamNoteSyncState::synced;
    std::optional<QDateTime> threadActivityAt;

    bool operator==(const TeamNoteItem &) const = default;
};
