#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// Asks the calendar space to scroll to and highlight one event. A fresh `id`
// makes every request a new value, also for the same event.
struct CalendarEventRevealRequest
{
    QUuid id;
    QString eventId;
    std::optional<QDateTime> start;

    bool operator==(const CalendarEventRevealRequest &) const = default;
};

// What the event editor is opened from.
enum class CalendarEventEditorContext { task, message };

// Asks the calendar space to open the event editor prefilled from a task or
// a message.
struct CalendarEventDraftRequest
{
    QUuid id;
    CalendarEventEditorContext context = CalendarEventEditorContext::task;
    std::optional<QString> todoId;
    std::optional<QString> emailId;
    std::optional<QString> emailInternetMessageId;
    QString emailSubject;

    bool operator==(const CalendarEventDraftRequest &) const = default;
};
