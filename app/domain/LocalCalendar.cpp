#include "domain/LocalCalendar.h"

#include <optional>

namespace {

constexpr qint64 kCalendarSecondsPerDay = 86400;

int localOffsetAt(const QDateTime &instant)
{
    return instant.toLocalTime().offsetFromUtc();
}

// The first instant after `before` whose local offset differs from the one at
// `before`, given that one lies no later than `after`. Bisection over seconds
// asks the same local-time conversion every other function here uses, so the
// answer cannot disagree with how the result is later shown.
QDateTime firstInstantAfterTransition(const QDateTime &before, const QDateTime &after)
{
    const int offsetBefore = localOffsetAt(before);
    qint64 low = before.toSecsSinceEpoch(); // offset as before
    qint64 high = after.toSecsSinceEpoch(); // offset changed
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (localOffsetAt(QDateTime::fromSecsSinceEpoch(middle, Qt::UTC)) == offsetBefore)
            low = middle;
        else
            high = middle;
    }
    return QDateTime::fromSecsSinceEpoch(high, Qt::UTC);
}

// Months moved by addMonths at most, either way: ten thousand years, far
// beyond any date a record holds, and small enough that QDate's own month
// arithmetic can neither overflow nor spin.
constexpr qint64 kMaxMonthsMoved = 12 * 10000;

} // namespace

namespace LocalCalendar {

QDateTime place(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // The wall-clock reading taken as if it were UTC; subtracting a zone offset
    // turns it into a candidate instant. A day before and a day after, the zone
    // has its offsets from either side of any transition near this time.
    const QDateTime wallAsUtc(date, time, Qt::UTC);
    const int offsetBefore = localOffsetAt(wallAsUtc.addSecs(-kCalendarSecondsPerDay));
    const int offsetAfter = localOffsetAt(wallAsUtc.addSecs(kCalendarSecondsPerDay));

    std::optional<QDateTime> earliest;
    for (const int offset : {offsetBefore, offsetAfter}) {
        const QDateTime candidate = wallAsUtc.addSecs(-offset);
        const QDateTime local = candidate.toLocalTime();
        if (local.date() == date && local.time() == time && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return *earliest;
    // The time does not exist: it lies in a gap, which in UTC is a single
    // transition between the two readings below. The first time that exists
    // after the gap is the transition itself (02:30 in a gap from 02:00 to
    // 03:00 gives 03:00, whatever the gap's length).
    const QDateTime readAfterGap = wallAsUtc.addSecs(-offsetBefore);
    const QDateTime readBeforeGap = wallAsUtc.addSecs(-offsetAfter);
    if (readBeforeGap >= readAfterGap || localOffsetAt(readBeforeGap) == localOffsetAt(readAfterGap))
        return readAfterGap; // not a gap between two offsets: nothing better to find
    return firstInstantAfterTransition(readBeforeGap, readAfterGap);
}

QDate dayOf(const QDateTime &instant)
{
    return instant.toLocalTime().date();
}

QDateTime startOfDay(const QDateTime &instant)
{
    if (!instant.isValid())
        return QDateTime();
    return place(dayOf(instant), QTime(0, 0));
}

qint64 daysBetween(const QDateTime &from, const QDateTime &to)
{
    return dayOf(from).daysTo(dayOf(to));
}

QDateTime addDays(const QDateTime &instant, qint64 days)
{
    if (!instant.isValid())
        return QDateTime();
    const QDateTime local = instant.toLocalTime();
    return place(local.date().addDays(days), local.time());
}

QDateTime addMonths(const QDateTime &instant, qint64 months)
{
    if (!instant.isValid() || months > kMaxMonthsMoved || months < -kMaxMonthsMoved)
        return QDateTime();
    const QDateTime local = instant.toLocalTime();
    return place(local.date().addMonths(int(months)), local.time());
}

} // namespace LocalCalendar
