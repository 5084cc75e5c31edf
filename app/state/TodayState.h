#pragma once

#include "domain/DailyBrief.h"
#include "domain/TodoItem.h"
#include "domain/WeeklyRecapStats.h"
#include "state/ObservableProperty.h"
#include "today/TodayAgendaState.h"
#include "today/TodayTaskScheduler.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class AppState;

// What the Today page and the weekly recap show: the day's agenda, the task
// time blocks, the daily brief, the items dismissed from Today, the tasks due
// today and the recap. Only the recap's on/off setting is remembered; the
// rest is reloaded from the store by the Today operations.
class TodayState
{
public:
    explicit TodayState(AppState &state);

    void restore();

    ObservableProperty<bool> weeklyRecapEnabled{true};

    ObservableProperty<TodayAgendaState> todayAgendaState;
    // Compared by identity: assigning the scheduler already held changes nothing.
    ObservableProperty<std::shared_ptr<TodayTaskScheduler>> todayTaskScheduler{
        std::make_shared<TodayTaskScheduler>()};
    ObservableProperty<std::optional<DailyBrief>> dailyBrief;
    ObservableProperty<bool> dailyBriefGenerating{false};
    // Messages that arrived after the brief was cut.
    ObservableProperty<int> briefArrivedSinceCut{0};
    // Items dismissed on the day todayDismissalsDay names.
    ObservableProperty<QSet<QString>> todayDismissedItemIDs;
    ObservableProperty<std::optional<QString>> todayDismissalsDay;
    // The latest dismissal, for undo.
    ObservableProperty<std::optional<QString>> todayLastDismissedItemID;
    ObservableProperty<QList<TodoItem>> todayDueTodos;
    ObservableProperty<int> todayTomorrowTodoCount{0};
    // The recap shown while NavigationState::showWeeklyRecap is on.
    ObservableProperty<std::optional<WeeklyRecapStats>> weeklyRecap;

    static inline const QString weeklyRecapEnabledKey = QStringLiteral("weeklyRecapEnabled");

private:
    AppState &m_state;
};
