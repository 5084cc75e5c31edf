#include "store/TodoScoring.h"

#include "domain/LocalCalendar.h"

namespace TodoScoring {

double deadlineAdjustment(DeadlineKind kind, const std::optional<QDateTime> &date, const QDateTime &now)
{
    switch (kind) {
    case DeadlineKind::none:
        return 0.0;
    case DeadlineKind::unclear:
        return 0.1;
    case DeadlineKind::explicit_:
    case DeadlineKind::implied:
        break;
    }
    if (!date)
        return 0.1;
    // A day count the calendar cannot give (an invalid instant) counts as due now.
    if (!date->isValid() || !now.isValid())
        return 0.35;
    const qint64 days = LocalCalendar::daysBetween(now, *date);
    if (days < 0)
        return 0.4;
    if (days <= 1)
        return 0.35;
    if (days <= 3)
        return 0.25;
    if (days <= 7)
        return 0.15;
    return 0.05;
}

TodoPriority priorityForScore(double score)
{
    if (score >= 0.6)
        return TodoPriority::high;
    if (score >= 0.3)
        return TodoPriority::medium;
    return TodoPriority::low;
}

} // namespace TodoScoring
