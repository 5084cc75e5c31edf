#pragma once

#include <QString>

// The team task a task notification leads to.
struct TeamTaskNotificationTarget
{
    QString accountID; // lower-case account UUID text
    QString workspaceID;
    QString taskID;
    QString assignmentOpID;

    // Every part is needed to find the task again.
    bool isValid() const
    {
        return !accountID.isEmpty() && !workspaceID.isEmpty() && !taskID.isEmpty() && !assignmentOpID.isEmpty();
    }

    bool operator==(const TeamTaskNotificationTarget &) const = default;
};
