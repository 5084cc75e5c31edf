#include "design/DayCalendar.h"

#include <QRegularExpression>

namespace {

int sundayBasedWeekday(Qt::DayOfWeek day)
{
    // Qt counts Monday = 1 … Sunday = 7.
    return int(day) % 7 + 1;
}

Qt::DayOfWeek qtWeekday(int sundayBased)
{
    return Qt::DayOfWeek((sundayBased + 5) % 7 + 1);
}

} // namespace

DayCalendar::DayCalendar(QTimeZone timeZone, int firstWeekday, QLocale locale)
    : m_timeZone(std::move(timeZone))
    , m_firstWeekday(firstWeekday >= 1 && firstWeekday <= 7 ? firstWeekday : 1)
    , m_locale(std::move(locale))
{
}

DayCalendar DayCalendar::current()
{
    const QLocale locale;
    return DayCalendar(QTimeZone::systemTimeZone(), sundayBasedWeekday(locale.firstDayOfWeek()), locale);
}

QDate DayCalendar::day(const QDateTime &moment) const
{
    return moment.toTimeZone(m_timeZone).date();
}

QDateTime DayCalendar::startOfDay(QDate day) const
{
    if (!day.isValid())
        return QDateTime();
    return day.startOfDay(m_timeZone).toUTC();
}

QDateTime DayCalendar::startOfDay(const QDateTime &moment) const
{
    if (!moment.isValid())
        return moment;
    return startOfDay(day(moment));
}

QDateTime DayCalendar::monthStart(const QDateTime &moment) const
{
    if (!moment.isValid())
        return moment;
    const QDate date = day(moment);
    const QDateTime start = startOfDay(QDate(date.year(), date.month(), 1));
    return start.isValid() ? start : startOfDay(date);
}

std::optional<QDateTime> DayCalendar::addingMonths(const QDateTime &moment, int count) const
{
    const QDateTime result = startOfDay(day(moment).addMonths(count));
    return result.isValid() ? std::optional(result) : std::nullopt;
}

std::optional<QDateTime> DayCalendar::addingDays(const QDateTime &moment, int count) const
{
    const QDateTime result = startOfDay(day(moment).addDays(count));
    return result.isValid() ? std::optional(result) : std::nullopt;
}

bool DayCalendar::isSameDay(const QDateTime &a, const QDateTime &b) const
{
    return a.isValid() && b.isValid() && day(a) == day(b);
}

bool DayCalendar::isSameMonth(const QDateTime &a, const QDateTime &b) const
{
    if (!a.isValid() || !b.isValid())
        return false;
    const QDate first = day(a);
    const QDate second = day(b);
    return first.year() == second.year() && first.month() == second.month();
}

int DayCalendar::weekday(QDate day)
{
    return sundayBasedWeekday(Qt::DayOfWeek(day.dayOfWeek()));
}

QStringList DayCalendar::weekdaySymbols() const
{
    QStringList heads;
    for (int i = 0; i < 7; ++i) {
        const int sundayBased = (i + m_firstWeekday - 1) % 7 + 1;
        heads.append(m_locale.standaloneDayName(int(qtWeekday(sundayBased)), QLocale::NarrowFormat));
    }
    return heads;
}

QList<QDateTime> DayCalendar::gridDays(const QDateTime &displayedMonth) const
{
    const QDate first = day(displayedMonth);
    if (!first.isValid())
        return {};
    const int daysInMonth = first.daysInMonth();
    const int leading = (weekday(first) - m_firstWeekday + 7) % 7;
    const int cells = (daysInMonth + leading + 6) / 7 * 7;
    const QDate start = first.addDays(-leading);

    QList<QDateTime> days;
    days.reserve(cells);
    for (int k = 0; k < cells; ++k) {
        // Day arithmetic, not 24-hour steps: every cell stays on a midnight
        // across daylight-saving changes.
        const QDateTime cell = startOfDay(start.addDays(k));
        if (cell.isValid())
            days.append(cell);
    }
    return days;
}

QString DayCalendar::monthTitle(const QDateTime &monthStart) const
{
    const QDate date = day(monthStart);
    return m_locale.standaloneMonthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ')
           + m_locale.toString(date, QStringLiteral("yyyy"));
}

QString DayCalendar::completeDate(const QDateTime &moment) const
{
    return m_locale.toString(day(moment), QLocale::LongFormat);
}

QString DayCalendar::abbreviatedDate(const QDateTime &moment) const
{
    // The locale's long pattern without the weekday and with the short month
    // name: "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
    QString pattern = m_locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*dddd[,\\s]*"));
    pattern.replace(weekday, QStringLiteral(" "));
    pattern = pattern.trimmed();
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return m_locale.toString(day(moment), pattern);
}

QString DayCalendar::numericDate(const QDateTime &moment) const
{
    // The locale's short pattern with the full year: "M/d/yy" becomes "M/d/yyyy".
    QString pattern = m_locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    pattern.replace(shortYear, QStringLiteral("yyyy"));
    return m_locale.toString(day(moment), pattern);
}
