#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Calendar arithmetic in the system time zone: the user's current calendar.
// Every result is a point in time in UTC.
//
// Qt alone gets two cases wrong for this purpose: a wall-clock time inside a
// spring-forward gap comes out invalid, and a wall-clock time in the repeated
// autumn hour is placed at its second occurrence. Records expect the next time
// that exists and the first occurrence, which `place` gives.
namespace LocalCalendar {

// The point in time at which the local wall clock shows `date` and `time`.
// In a gap: the first time that exists after it (02:30 in a gap from 02:00
// to 03:00 becomes 03:00). In a repeated hour: the first occurrence.
QDateTime place(QDate date, QTime time);

// The local calendar day that contains `instant`.
QDate dayOf(const QDateTime &instant);

// The first moment of the local day that contains `instant`.
QDateTime startOfDay(const QDateTime &instant);

// Whole calendar days from the day of `from` to the day of `to`: 0 on the same
// day, negative when `to` lies on an earlier day.
qint64 daysBetween(const QDateTime &from, const QDateTime &to);

// Moves `instant` by whole days or months and keeps its wall-clock time, so a
// daylight-saving change in between shifts the distance by its length. Months
// clamp the day to the target month's last day (31 March − 1 month is
// 28 or 29 February). Invalid for an invalid `instant`, and for a move of
// more than 120,000 months (ten thousand years) either way, which the
// calendar refuses rather than wraps.
QDateTime addDays(const QDateTime &instant, qint64 days);
QDateTime addMonths(const QDateTime &instant, qint64 months);

} // namespace LocalCalendar
