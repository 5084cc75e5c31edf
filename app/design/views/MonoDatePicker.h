#pragma once

#include "design/MonoDatePickerModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QGridLayout;
class QLabel;

// A compact month grid, 210 points wide, bound to a date that lives with the
// caller. A click on a day writes the start of that day into the binding and
// then calls `onPick`. Every date is computed in the current calendar.
class MonoDatePicker : public QWidget
{
    Q_OBJECT
public:
    MonoDatePicker(Binding<QDateTime> selection, std::function<void()> onPick = {}, QWidget *parent = nullptr,
                   std::shared_ptr<Clock> clock = Clock::system(),
                   MonoDatePickerModel::CalendarSource calendar = &DayCalendar::current);

    static constexpr int kWidth = 210;

    // The first instant of the month that holds `date`.
    static QDateTime monthStart(const QDateTime &date) { return DayCalendar::current().monthStart(date); }

    const MonoDatePickerModel &model() const { return m_model; }
    // The caller changed the bound date: the picker shows its month.
    void selectionDidChange();

    // The parts, for keyboard navigation and tests.
    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    QAbstractButton *todayButton() const { return m_today; }
    QList<QAbstractButton *> dayButtons() const { return m_days; }
    QLabel *titleLabel() const { return m_title; }
    QList<QLabel *> weekdayLabels() const { return m_weekdays; }

private:
    void rebuild();
    void applyTheme();
    void pick(const QDateTime &day);

    MonoDatePickerModel m_model;
    std::function<void()> m_onPick;
    QLabel *m_title;
    QAbstractButton *m_previous;
    QAbstractButton *m_today;
    QAbstractButton *m_next;
    QList<QLabel *> m_weekdays;
    QGridLayout *m_grid;
    QList<QAbstractButton *> m_days;
};
