#include "store/DemoSeedDates.h"
#include "store/TaskRowValues.h"

namespace {

using TaskRowValues::seconds;

} // namespace

namespace DemoSeedDates {

QString clockStamp(const QDateTime &date, const QString &deviceID)
{
    // QDateTime keeps whole milliseconds, already truncated toward zero.
    return QStringLiteral("%1-0000-%2").arg(date.toMSecsSinceEpoch(), 13, 10, QLatin1Char('0')).arg(deviceID);
}

double upcomingFriday(const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    for (int days = 2; days <= 8; ++days) {
        const QDate candidate = today.addDays(days);
        if (candidate.dayOfWeek() == Qt::Friday)
            return seconds(candidate.startOfDay(zone));
    }
    const QDateTime fallback = today.addDays(5).startOfDay(zone);
    return seconds(fallback.isValid() ? fallback : today.startOfDay(zone));
}

double dayOffset(const QDateTime &base, int days, const QTimeZone &zone)
{
    const QDateTime moved = base.toTimeZone(zone).addDays(days);
    return seconds(moved.isValid() ? moved : base);
}

QString noteWeekStart(const QDateTime &date, const QTimeZone &zone)
{
    const QDate day = date.toTimeZone(zone).date();
    // Qt numbers weekdays from Monday = 1, so Monday steps back 0 days and
    // Sunday 6.
    const QDate monday = day.addDays(-(day.dayOfWeek() - 1));
    return (monday.isValid() ? monday : day).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace DemoSeedDates
