#include "domain/TaskPlanningWindow.h"

#include "domain/LocalCalendar.h"
#include "domain/Localized.h"

namespace {

constexpr RawValue::Entry<TaskPlanningWindow> kTaskPlanningWindowRawTexts[] = {
    {TaskPlanningWindow::week, u"Last week"},
    {TaskPlanningWindow::twoWeeks, u"Last 2 weeks"},
    {TaskPlanningWindow::month, u"Last month"},
    {TaskPlanningWindow::aiWindow, u"All AI mail"},
};

// The calendar result, or a fixed number of seconds back when the calendar
// cannot place it.
QDateTime orFallback(const QDateTime &calendarResult, const QDateTime &now, qint64 fallbackSeconds)
{
    return calendarResult.isValid() ? calendarResult : now.addSecs(-fallbackSeconds);
}

} // namespace

QString toRaw(TaskPlanningWindow window)
{
    return RawValue::text(kTaskPlanningWindowRawTexts, window);
}

template<>
std::optional<TaskPlanningWindow> fromRaw<TaskPlanningWindow>(const QString &raw)
{
    return RawValue::find(kTaskPlanningWindowRawTexts, raw);
}

QList<TaskPlanningWindow> allTaskPlanningWindows()
{
    return RawValue::cases(kTaskPlanningWindowRawTexts);
}

QString label(TaskPlanningWindow window)
{
    return localized(toRaw(window));
}

std::optional<QDateTime> cutoff(TaskPlanningWindow window, const QDateTime &now)
{
    switch (window) {
    case TaskPlanningWindow::week:
        return orFallback(LocalCalendar::addDays(now, -7), now, 604800);
    case TaskPlanningWindow::twoWeeks:
        return orFallback(LocalCalendar::addDays(now, -14), now, 1209600);
    case TaskPlanningWindow::month:
        return orFallback(LocalCalendar::addMonths(now, -1), now, 2592000);
    case TaskPlanningWindow::aiWindow:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}
