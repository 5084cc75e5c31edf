#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// An open task with a reminder, as the reminder scheduler needs it.
struct TodoReminderCandidate
{
    QString id;
    QString summary;
    std::optional<QDateTime> deadlineDate;
    QDateTime reminderAt;

    bool operator==(const TodoReminderCandidate &) const = default;
};
