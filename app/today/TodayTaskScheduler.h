#pragma once

#include "state/ObservableProperty.h"
#include "store/TodayPendingTaskSchedule.h"

#include <QHash>
#include <QSet>
#include <QString>

// Makes calendar time blocks for tasks from the Today page. It keeps what
// views need to draw while a block is on its way: the tasks whose block is
// being created, and the blocks created but not yet linked to their task.
// Main thread only.
class TodayTaskScheduler
{
public:
    ObservableProperty<QSet<QString>> inFlight;
    ObservableProperty<QHash<QString, TodayPendingTaskSchedule>> pendingByTodo;
};
