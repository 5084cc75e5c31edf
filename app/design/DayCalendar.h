#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Calendar arithmetic in days for the date picker and the date fields: the
// user's time zone, first weekday and locale. Every date these controls write
// is the first instant of a day in this calendar, returned in UTC.
class DayCalendar
{
public:
    // `firstWeekday` counts from Sunday = 1 to Saturday = 7.
    DayCalendar(QTimeZone timeZone, int firstWeekday, QLocale locale);

    // The system's time zone and the default locale with its first weekday,
    // read now: callers take a fresh one for each computation.
    static DayCalendar current();

    const QTimeZone &timeZone() const { return m_timeZone; }
    int firstWeekday() const { return m_firstWeekday; }
    const QLocale &locale() const { return m_locale; }

    // The calendar day that holds `moment`.
    QDate day(const QDateTime &moment) const;
    // The first existing instant of a day (after a daylight-saving gap at
    // midnight, the first time after it).
    QDateTime startOfDay(QDate day) const;
    QDateTime startOfDay(const QDateTime &moment) const;
    // The first instant of the month of `moment`; the start of its day should
    // the month start not be computable, and `moment` itself when invalid.
    QDateTime monthStart(const QDateTime &moment) const;
    // Calendar arithmetic: the start of the day `count` months or days later.
    std::optional<QDateTime> addingMonths(const QDateTime &moment, int count) const;
    std::optional<QDateTime> addingDays(const QDateTime &moment, int count) const;

    bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    bool isSameMonth(const QDateTime &a, const QDateTime &b) const;
    // Sunday = 1 … Saturday = 7.
    static int weekday(QDate day);

    // The very short weekday names, the first weekday first.
    QStringList weekdaySymbols() const;
    // The days a month grid shows for the month starting at `displayedMonth`:
    // the leading days of the previous month, the month, and the next month's
    // days that complete the last week. Four to six weeks.
    QList<QDateTime> gridDays(const QDateTime &displayedMonth) const;

    // Texts of a day in this calendar's locale.
    QString monthTitle(const QDateTime &monthStart) const;   // March 2025
    QString completeDate(const QDateTime &moment) const;     // Monday, March 3, 2025
    QString abbreviatedDate(const QDateTime &moment) const;  // Mar 3, 2025
    QString numericDate(const QDateTime &moment) const;      // 3/3/2025

private:
    QTimeZone m_timeZone;
    int m_firstWeekday;
    QLocale m_locale;
};
