#pragma once

#include "domain/RawValue.h"
#include "domain/TodoDetection.h"
#include "domain/TodoProjectLink.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

// Where a private task stands. Stored as its raw text.
enum class TodoStatus {
    open,      // "open"
    completed, // "completed"
    dismissed, // "dismissed": irrelevant; teaches task ranking that it was not useful
    notTodo,   // "not_todo": not a task at all; corrects a wrong extraction
    backlog,   // "backlog": set aside; recoverable, teaches nothing
};

enum class TodoPriority {
    high,   // "high"
    medium, // "medium"
    low,    // "low"
};

enum class DeadlineKind {
    explicit_, // "explicit": a concrete date or time is stated (the case name is a C++ keyword)
    implied,   // "implied": the deadline follows from context; the date may be unresolved
    unclear,   // "unclear": time pressure without a resolvable date
    none,      // "none"
};

QString toRaw(TodoStatus status);
QString toRaw(TodoPriority priority);
QString toRaw(DeadlineKind kind);
template<>
std::optional<TodoStatus> fromRaw<TodoStatus>(const QString &raw);
template<>
std::optional<TodoPriority> fromRaw<TodoPriority>(const QString &raw);
template<>
std::optional<DeadlineKind> fromRaw<DeadlineKind>(const QString &raw);

// Every priority in declared order, highest first.
QList<TodoPriority> allTodoPriorities();

// A private task of the mailbox owner: found in a message by the analysis,
// accepted in triage, or typed in. The last five fields come from the source
// message and are filled in by the store when it reads the task.
struct TodoItem
{
    QString id;
    QString emailId;
    QString summary;
    QString assignee;
    bool isExplicit = false;
    double confidence = 0.0;
    TodoDetection detection = TodoDetection::todo;
    DeadlineKind deadlineKind = DeadlineKind::none;
    std::optional<QDateTime> deadlineDate;
    QString deadlineText;
    TodoStatus status = TodoStatus::open;
    TodoPriority priority = TodoPriority::medium;
    double priorityScore = 0.0;
    bool priorityUserSet = false;
    bool userModified = false;
    QString modelJSON;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> columnId;
    std::optional<int> boardPosition;
    std::optional<QString> eventId;
    std::optional<QString> eventTitle;
    std::optional<QDateTime> eventStart;
    std::optional<QDateTime> eventEnd;
    std::optional<bool> eventIsAllDay;
    std::optional<QString> personId;
    std::optional<QString> noteId;
    std::optional<QDateTime> reminderAt;
    std::optional<TodoProjectLink> projectLink;
    QString emailSubject;
    QString emailFromName;
    QString emailFromEmail;
    std::optional<QDateTime> emailDate;
    QStringList emailTags;

    bool operator==(const TodoItem &) const = default;

    // An explicit or implied deadline with a resolved date.
    bool hasDatedDeadline() const;

    // An open task the user has not confirmed that the analysis was unsure
    // about; lists of accepted tasks leave these out.
    bool isUnconfirmedSuggestion() const;

    // Short deadline text for task rows: the date (weekday, day, month; "~ "
    // before an implied one), else the deadline phrase as "Possibly: …", else
    // "Deadline unclear"; none for a task without deadline. The status is not
    // consulted, so a completed task still shows its deadline.
    std::optional<QString> deadlineLabel() const;

    // Whole local calendar days from the day of `now` to the deadline's day,
    // for an open task with a dated deadline.
    std::optional<qint64> daysUntilDue(const QDateTime &now) const;

    // An open task whose dated deadline lies before the start of the local day
    // of `now`; a deadline at any time today is not overdue yet.
    bool isOverdue(const QDateTime &now) const;

    // The reminder's date in the deadline label's form, without prefix.
    std::optional<QString> reminderLabel() const;

    // The sender's name, else the address, else "Unknown Sender".
    QString emailFromDisplay() const;
};

size_t qHash(const TodoItem &todo, size_t seed = 0) noexcept;
