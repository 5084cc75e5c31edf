#include "shell/core/SpaceToolbarCommands.h"

#include "shell/core/ShellCommands.h"
#include "state/AppState.h"

namespace SpaceToolbarCommands {

QList<TodoListScope> offeredScopes(TaskPageSection section)
{
    switch (section) {
    case TaskPageSection::personal:
        return allTodoListScopes();
    case TaskPageSection::shared:
        return {TodoListScope::active, TodoListScope::completed, TodoListScope::all};
    case TaskPageSection::suggestions:
        return {};
    }
    return {};
}

bool hasTaskFilter(AppState &state)
{
    const TaskViewState &tasks = state.taskView();
    if (tasks.todoScope() != TodoListScope::active)
        return true;
    if (tasks.taskPageSection() == TaskPageSection::suggestions)
        return false;
    return tasks.todoAssignedToMe();
}

bool offersShowDoneCards(AppState &state)
{
    const TaskViewState &tasks = state.taskView();
    return tasks.taskPageSection() != TaskPageSection::suggestions && tasks.tasksBoardMode()
           && tasks.todoScope() == TodoListScope::active;
}

bool newMailEnabled(AppState &state)
{
    return ShellCommands::canComposeNewMail(state);
}

QString timeLabel(const QDateTime &moment)
{
    const QTime time = moment.toLocalTime().time();
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace SpaceToolbarCommands
