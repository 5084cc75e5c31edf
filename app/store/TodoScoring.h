#pragma once

#include "domain/TodoItem.h"

#include <QDateTime>

#include <optional>

// The deadline part of a private task's priority score.
//
// The stored score of an open task is its deadline-independent base plus this
// term, so a score only has to be recomputed when the term changes, that is
// when the deadline moves into another bucket as days pass.
namespace TodoScoring {

// For an explicit or implied deadline with a date, by whole local calendar
// days from the day of `now` to the deadline's day: 0.4 overdue, 0.35 for 0
// or 1 day, 0.25 for 2 or 3, 0.15 for 4 to 7, 0.05 for 8 or more. Explicit or
// implied without a date, and unclear, give 0.1; none gives 0.
double deadlineAdjustment(DeadlineKind kind, const std::optional<QDateTime> &date, const QDateTime &now);

// The label of a computed score: at least 0.6 high, at least 0.3 medium,
// anything lower low.
TodoPriority priorityForScore(double score);

} // namespace TodoScoring
