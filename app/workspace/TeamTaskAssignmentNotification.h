#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// A shared task a teammate assigned to this member, to be announced once.
struct TeamTaskAssignmentNotification
{
    QString opID;
    QString itemID; // the task
    QString title;
    QString authorMemberID;

    bool operator==(const TeamTaskAssignmentNotification &) const = default;
};

// What the sync engine allows a pulled page to announce: operations pulled
// above the history floor while assignment notifications are on.
struct TeamTaskAssignmentNotificationContext
{
    QString memberID;
    QSet<QString> notifiableOpIDs;

    bool operator==(const TeamTaskAssignmentNotificationContext &) const = default;
};

// Handed from the start of a page's application to its end.
struct TeamTaskAssignmentObservation
{
    QHash<QString, QString> before; // task id → assignee before the page ("" for none)
    QSet<QString> newlySeen;        // op ids whose receipt this page created

    bool operator==(const TeamTaskAssignmentObservation &) const = default;
};
