#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Dates of the demo scene, relative to the moment it is seeded so that it
// always looks current. Calendar arithmetic runs in `zone` (the seeding
// run's calendar: the system time zone unless a test gives another).
namespace DemoSeedDates {

// The collaboration clock stamp of a seeded operation: the date's
// milliseconds since 1970 as 13 zero-padded digits, the counter "0000" and
// the scripted author's demo device, so seeded operations order by date.
QString clockStamp(const QDateTime &date, const QString &deviceID);

// The start of the first Friday two to eight days after `now`'s day, in
// seconds since 1970: never a Friday less than two days away.
double upcomingFriday(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

// `base` moved by whole calendar days (same wall time), in seconds since
// 1970; `base` itself when that date cannot be formed.
double dayOffset(const QDateTime &base, int days, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The Monday of the date's week as "yyyy-MM-dd", the week a note is filed
// under.
QString noteWeekStart(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace DemoSeedDates
