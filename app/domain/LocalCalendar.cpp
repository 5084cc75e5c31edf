#include "domain/LocalCalendar.h"

#include <optional>

namespace {

constexpr qint64 kSecondsPerDay = 86400;

int localOffsetAt(const QDateTime &instant)
{
    return instant.toLocalTime().offsetFromUtc();
}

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
    const int offsetBefore = localOffsetAt(wallAsUtc.addSecs(-kSecondsPerDay));
    const int offsetAfter = localOffsetAt(wallAsUtc.addSecs(kSecondsPerDay));

    std::optional<QDateTime> earliest;
    for (const int offset : {offsetBefore, offsetAfter}) {
        const QDateTime candidate = wallAsUtc.addSecs(-offset);
        const QDateTime local = candidate.toLocalTime();
        if (local.date() == date && local.time() == time && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return *earliest;
    // The time does not exist: with the offset in force before the gap the
    // instant lands as far past the gap's start as the time was.
    return wallAsUtc.addSecs(-offsetBefore);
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

QDateTime addMonths(const QDateTime &instant, int months)
{
    if (!instant.isValid())
        return QDateTime();
    const QDateTime local = instant.toLocalTime();
    return place(local.date().addMonths(months), local.time());
}

} // namespace LocalCalendar
