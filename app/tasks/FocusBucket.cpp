#include "tasks/FocusBucket.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr double suggestionConfidence = 0.6;

bool isSuggestion(const TodoItem &todo)
{
    return !todo.userModified && (todo.detection == TodoDetection::possible || todo.confidence < suggestionConfidence);
}

qint64 deadlineKey(const TodoItem &todo)
{
    return todo.deadlineDate ? todo.deadlineDate->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

qint64 completionKey(const TodoItem &todo)
{
    return todo.completedAt ? todo.completedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

void sortBucket(FocusBucket bucket, QList<TodoItem> &todos)
{
    switch (bucket) {
    case FocusBucket::suggested:
    case FocusBucket::noDate:
        std::stable_sort(todos.begin(), todos.end(), [](const TodoItem &a, const TodoItem &b) {
            return a.priorityScore > b.priorityScore;
        });
        return;
    case FocusBucket::done:
        std::stable_sort(todos.begin(), todos.end(), [](const TodoItem &a, const TodoItem &b) {
            return completionKey(a) > completionKey(b);
        });
        return;
    case FocusBucket::overdue:
    case FocusBucket::today:
    case FocusBucket::tomorrow:
    case FocusBucket::thisWeek:
    case FocusBucket::later:
        std::stable_sort(todos.begin(), todos.end(), [](const TodoItem &a, const TodoItem &b) {
            const qint64 left = deadlineKey(a);
            const qint64 right = deadlineKey(b);
            if (left != right)
                return left < right;
            return a.priorityScore > b.priorityScore;
        });
        return;
    }
}

} // namespace

FocusBucket FocusBuckets::bucket(const TodoItem &todo, const QDateTime &now)
{
    if (todo.status == TodoStatus::completed)
        return FocusBucket::done;
    if (isSuggestion(todo))
        return FocusBucket::suggested;
    if (!todo.deadlineDate || todo.deadlineKind == DeadlineKind::unclear || todo.deadlineKind == DeadlineKind::none)
        return FocusBucket::noDate;
    // Whole local calendar days, so a day with a daylight-saving change
    // still counts as one.
    const qint64 days = now.toLocalTime().date().daysTo(todo.deadlineDate->toLocalTime().date());
    if (days < 0)
        return FocusBucket::overdue;
    if (days == 0)
        return FocusBucket::today;
    if (days == 1)
        return FocusBucket::tomorrow;
    if (days <= 7)
        return FocusBucket::thisWeek;
    return FocusBucket::later;
}

QList<FocusGroup> FocusBuckets::group(const QList<TodoItem> &todos, const Clock &clock)
{
    constexpr int bucketCount = static_cast<int>(FocusBucket::done) + 1;
    std::array<QList<TodoItem>, bucketCount> lists;
    for (const TodoItem &todo : todos)
        lists[static_cast<size_t>(bucket(todo, clock.now()))].append(todo);

    QList<FocusGroup> groups;
    for (int index = 0; index < bucketCount; ++index) {
        if (lists[static_cast<size_t>(index)].isEmpty())
            continue;
        const auto bucket = static_cast<FocusBucket>(index);
        sortBucket(bucket, lists[static_cast<size_t>(index)]);
        groups.append(FocusGroup{bucket, std::move(lists[static_cast<size_t>(index)])});
    }
    return groups;
}
