#include "domain/TodoItem.h"

#include "domain/Hashing.h"
#include "domain/LocalCalendar.h"
#include "domain/Localized.h"

#include <QLocale>

namespace {

constexpr RawValue::Entry<TodoStatus> kStatusTexts[] = {
    {TodoStatus::open, u"open"},
    {TodoStatus::completed, u"completed"},
    {TodoStatus::dismissed, u"dismissed"},
    {TodoStatus::notTodo, u"not_todo"},
    {TodoStatus::backlog, u"backlog"},
};

constexpr RawValue::Entry<TodoPriority> kPriorityTexts[] = {
    {TodoPriority::high, u"high"},
    {TodoPriority::medium, u"medium"},
    {TodoPriority::low, u"low"},
};

constexpr RawValue::Entry<DeadlineKind> kDeadlineKindTexts[] = {
    {DeadlineKind::explicit_, u"explicit"},
    {DeadlineKind::implied, u"implied"},
    {DeadlineKind::unclear, u"unclear"},
    {DeadlineKind::none, u"none"},
};

// Abbreviated weekday, day and abbreviated month of the local day, in the
// user's locale; no year and no time.
QString shortDayText(const QDateTime &instant)
{
    return QLocale().toString(LocalCalendar::dayOf(instant), QStringLiteral("ddd d MMM"));
}

} // namespace

QString toRaw(TodoStatus status)
{
    return RawValue::text(kStatusTexts, status);
}

QString toRaw(TodoPriority priority)
{
    return RawValue::text(kPriorityTexts, priority);
}

QString toRaw(DeadlineKind kind)
{
    return RawValue::text(kDeadlineKindTexts, kind);
}

template<>
std::optional<TodoStatus> fromRaw<TodoStatus>(const QString &raw)
{
    return RawValue::find(kStatusTexts, raw);
}

template<>
std::optional<TodoPriority> fromRaw<TodoPriority>(const QString &raw)
{
    return RawValue::find(kPriorityTexts, raw);
}

template<>
std::optional<DeadlineKind> fromRaw<DeadlineKind>(const QString &raw)
{
    return RawValue::find(kDeadlineKindTexts, raw);
}

QList<TodoPriority> allTodoPriorities()
{
    return RawValue::cases(kPriorityTexts);
}

bool TodoItem::hasDatedDeadline() const
{
    return (deadlineKind == DeadlineKind::explicit_ || deadlineKind == DeadlineKind::implied)
           && deadlineDate.has_value();
}

bool TodoItem::isUnconfirmedSuggestion() const
{
    return status == TodoStatus::open && !userModified
           && (detection == TodoDetection::possible || confidence < 0.6);
}

std::optional<QString> TodoItem::deadlineLabel() const
{
    if (deadlineKind == DeadlineKind::none)
        return std::nullopt;
    if (hasDatedDeadline()) {
        const QString day = shortDayText(*deadlineDate);
        return deadlineKind == DeadlineKind::implied ? QStringLiteral("~ ") + day : day;
    }
    if (!deadlineText.isEmpty())
        return localizedFormat(QStringLiteral("Possibly: %@"), {deadlineText});
    return localized(QStringLiteral("Deadline unclear"));
}

std::optional<qint64> TodoItem::daysUntilDue(const QDateTime &now) const
{
    if (status != TodoStatus::open || !hasDatedDeadline())
        return std::nullopt;
    return LocalCalendar::daysBetween(now, *deadlineDate);
}

bool TodoItem::isOverdue(const QDateTime &now) const
{
    if (status != TodoStatus::open || !hasDatedDeadline())
        return false;
    return *deadlineDate < LocalCalendar::startOfDay(now);
}

std::optional<QString> TodoItem::reminderLabel() const
{
    if (!reminderAt)
        return std::nullopt;
    return shortDayText(*reminderAt);
}

QString TodoItem::emailFromDisplay() const
{
    if (!emailFromName.isEmpty())
        return emailFromName;
    if (!emailFromEmail.isEmpty())
        return emailFromEmail;
    return localized(QStringLiteral("Unknown Sender"));
}

size_t qHash(const TodoItem &todo, size_t seed) noexcept
{
    seed = Hashing::combine(seed, todo.id, todo.emailId, todo.summary, todo.assignee, todo.isExplicit,
                            todo.confidence, todo.detection, todo.deadlineKind, todo.deadlineDate,
                            todo.deadlineText, todo.status, todo.priority, todo.priorityScore,
                            todo.priorityUserSet, todo.userModified, todo.modelJSON, todo.createdAt);
    return Hashing::combine(seed, todo.completedAt, todo.columnId, todo.boardPosition, todo.eventId,
                            todo.eventTitle, todo.eventStart, todo.eventEnd, todo.eventIsAllDay, todo.personId,
                            todo.noteId, todo.reminderAt, todo.projectLink, todo.emailSubject,
                            todo.emailFromName, todo.emailFromEmail, todo.emailDate, todo.emailTags);
}
