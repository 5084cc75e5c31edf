#pragma once

#include "domain/TodoItem.h"

#include <QDateTime>
#include <QList>

class Clock;

// The time buckets the Tasks space groups private tasks into, in display
// order.
enum class FocusBucket { suggested, overdue, today, tomorrow, thisWeek, later, noDate, done };

// One non-empty bucket of a grouping with its tasks in the bucket's order.
struct FocusGroup
{
    FocusBucket bucket = FocusBucket::noDate;
    QList<TodoItem> todos;

    bool operator==(const FocusGroup &) const = default;
};

namespace FocusBuckets {

// The bucket of `todo` as of `now`: completed tasks are done; untouched
// unsure suggestions are suggested; tasks without a dated explicit or implied
// deadline have no date; the rest by whole local days from today to the
// deadline (before today overdue, 1 tomorrow, 2 to 7 this week, then later).
FocusBucket bucket(const TodoItem &todo, const QDateTime &now);

// `todos` grouped by bucket: only non-empty buckets, in display order, each
// sorted stably by its order (deadline then score for dated buckets, score
// for suggested and no date, latest completion first for done). The time is
// read from `clock` for every task, as a grouping that spans midnight would.
QList<FocusGroup> group(const QList<TodoItem> &todos, const Clock &clock);

} // namespace FocusBuckets
