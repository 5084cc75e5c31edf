#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

// What one page of the Shared Notepad shows.
struct TeamNotepadQuery
{
    QString text;                   // search text; empty for none
    std::optional<QDateTime> since; // only threads active at or after it
    int rootLimit = 50;             // threads per page (at least one is shown)
    QSet<QString> expandedRootIDs;  // threads whose replies are shown

    bool operator==(const TeamNotepadQuery &) const = default;
};

// The member's notepad operations that have not reached the lab server.
struct TeamNotepadSyncStatus
{
    int pendingOperationCount = 0; // the next push may send them
    int blockedOperationCount = 0; // held back behind a rejected operation
    int failedOperationCount = 0;  // rejected by the server

    bool operator==(const TeamNotepadSyncStatus &) const = default;
};
