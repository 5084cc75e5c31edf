#pragma once

#include "workspace/TeamNoteItem.h"
#include "workspace/TeamTaskPlacement.h"
#include "workspace/TeamTaskStatus.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One shared task as the store lists it.
struct TeamTaskItem
{
    QString id;
    QString title;
    QString details;
    std::optional<QString> assigneeMemberID;
    std::optional<QString> dueDate; // "yyyy-MM-dd"
    TeamTaskStatus status = TeamTaskStatus::open;
    std::optional<QString> projectID;
    QString authorMemberID;
    QDateTime createdAt;
    QDateTime updatedAt;
    TeamNoteSyncState syncState = TeamNoteSyncState::synced;
    std::optional<QDateTime> completedAt;
    bool isArchived = false;
    // The versions of "status" and "projectId" that board placements name.
    std::optional<TeamTaskRegisterVersion> statusVersion;
    std::optional<TeamTaskRegisterVersion> projectVersion;

    bool operator==(const TeamTaskItem &) const = default;
};
