#pragma once

#include "design/Binding.h"
#include "design/DayCalendar.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The state of one day cell of the month grid.
struct DayCellState
{
    static constexpr int kSize = 26; // side of the square cell, points

    QDateTime date;             // start of the day
    QString label;              // day of the month, no leading zero
    QString accessibilityLabel; // the complete date
    bool inMonth = false;
    bool isSelected = false;
    bool isToday = false;

    // "Today" and "Selected", as they apply, joined by ", ".
    QString accessibilityValue() const;

    friend bool operator==(const DayCellState &, const DayCellState &) = default;
};

// The logic of the month grid picker, apart from its widgets: which month is
// on show, the cells, and what a click, the arrows and "back to today" do.
// The selection lives with the caller behind a binding; the picker writes the
// start of the picked day into it. The calendar is asked afresh for every
// computation.
class MonoDatePickerModel
{
public:
    using CalendarSource = std::function<DayCalendar()>;

    MonoDatePickerModel(Binding<QDateTime> selection, std::shared_ptr<Clock> clock,
                        CalendarSource calendar = &DayCalendar::current);

    // The first instant of the month on show.
    QDateTime displayedMonth() const { return m_displayedMonth; }
    QDateTime selection() const { return m_selection.get(); }
    QDateTime startOfToday() const;
    // Whether the month on show is the current month (the "back to today" dot
    // is faint then).
    bool showsToday() const;

    QString monthTitle() const;
    QStringList weekdaySymbols() const;
    QList<DayCellState> cells() const;

    // A click on a day: selects its start, brings its month into view when it
    // is a leading or trailing day. The caller then runs its own pick action.
    void pick(const QDateTime &day);
    // Pages by whole months; the selection is never touched.
    void step(int months);
    void backToToday();
    // The caller changed the selection: its month comes into view.
    void selectionDidChange();

private:
    Binding<QDateTime> m_selection;
    std::shared_ptr<Clock> m_clock;
    CalendarSource m_calendar;
    QDateTime m_displayedMonth;
};
