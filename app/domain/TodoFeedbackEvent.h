#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// The kind of one feedback row: how the user judged a task or a triaged
// message. Stored as its raw text.
enum class TodoFeedbackEvent {
    notTodo,         // "not_todo"
    confirmed,       // "confirmed"
    completed,       // "completed"
    dismissed,       // "dismissed"
    movedToBacklog,  // "moved_to_backlog"
    restored,        // "restored": reverses the feedback it undoes
    priorityRaised,  // "priority_raised"
    priorityLowered, // "priority_lowered"
    deadlineChanged, // "deadline_changed"
    commentAdded,    // "comment_added"
    summaryEdited,   // "summary_edited"
    triageTodo,      // "triage_todo"
    triageHidden,    // "triage_hidden"
    triageLater,     // "triage_later"
    triageSpam,      // "triage_spam"
    triageSkipped,   // "triage_skipped"
};

QString toRaw(TodoFeedbackEvent event);
template<>
std::optional<TodoFeedbackEvent> fromRaw<TodoFeedbackEvent>(const QString &raw);

QList<TodoFeedbackEvent> allTodoFeedbackEvents();

inline size_t qHash(TodoFeedbackEvent event, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(event), seed);
}
