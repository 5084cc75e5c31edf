#include "design/MonoDatePickerModel.h"

#include "domain/Localized.h"

QString DayCellState::accessibilityValue() const
{
    QStringList words;
    if (isToday)
        words.append(localized(QStringLiteral("Today")));
    if (isSelected)
        words.append(localized(QStringLiteral("Selected")));
    return words.join(QStringLiteral(", "));
}

MonoDatePickerModel::MonoDatePickerModel(Binding<QDateTime> selection, std::shared_ptr<Clock> clock,
                                         CalendarSource calendar)
    : m_selection(std::move(selection))
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    m_displayedMonth = m_calendar().monthStart(m_selection.get());
}

QDateTime MonoDatePickerModel::startOfToday() const
{
    return m_calendar().startOfDay(m_clock->now());
}

bool MonoDatePickerModel::showsToday() const
{
    const DayCalendar calendar = m_calendar();
    return calendar.monthStart(calendar.startOfDay(m_clock->now())) == m_displayedMonth;
}

QString MonoDatePickerModel::monthTitle() const
{
    return m_calendar().monthTitle(m_displayedMonth);
}

QStringList MonoDatePickerModel::weekdaySymbols() const
{
    return m_calendar().weekdaySymbols();
}

QList<DayCellState> MonoDatePickerModel::cells() const
{
    const DayCalendar calendar = m_calendar();
    const QDateTime selected = m_selection.get();
    const QDateTime today = calendar.startOfDay(m_clock->now());
    QList<DayCellState> cells;
    for (const QDateTime &date : calendar.gridDays(m_displayedMonth)) {
        DayCellState cell;
        cell.date = date;
        cell.label = QString::number(calendar.day(date).day());
        cell.accessibilityLabel = calendar.completeDate(date);
        cell.inMonth = calendar.isSameMonth(date, m_displayedMonth);
        cell.isSelected = calendar.isSameDay(date, selected);
        cell.isToday = calendar.isSameDay(date, today);
        cells.append(cell);
    }
    return cells;
}

void MonoDatePickerModel::pick(const QDateTime &day)
{
    const DayCalendar calendar = m_calendar();
    const QDateTime dayStart = calendar.startOfDay(day);
    m_selection.set(dayStart);
    if (!calendar.isSameMonth(dayStart, m_displayedMonth))
        m_displayedMonth = calendar.monthStart(dayStart);
}

void MonoDatePickerModel::step(int months)
{
    if (const auto next = m_calendar().addingMonths(m_displayedMonth, months))
        m_displayedMonth = *next;
}

void MonoDatePickerModel::backToToday()
{
    m_displayedMonth = m_calendar().monthStart(startOfToday());
}

void MonoDatePickerModel::selectionDidChange()
{
    const QDateTime month = m_calendar().monthStart(m_selection.get());
    if (month.isValid() && month != m_displayedMonth)
        m_displayedMonth = month;
}
