#pragma once

#include "domain/TaskPlanningWindow.h"
#include "domain/TodoColumn.h"
#include "domain/TodoDependency.h"
#include "domain/TodoItem.h"
#include "domain/TodoListScope.h"
#include "domain/TodoRejection.h"
#include "state/ObservableProperty.h"
#include "tasks/ColumnDeletion.h"
#include "tasks/FocusBucket.h"
#include "tasks/TaskPageSection.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppState;

// The private task projection and the task views' state: the loaded tasks
// and their focus groups, selection and multi-selection, the Tasks page's
// section and scope, board and table modes, the task counts and the launcher
// badge. The view settings are remembered per account; the projection is
// filled by the task features.
class TaskViewState
{
public:
    explicit TaskViewState(AppState &state);

    void restore();

    // ==== Settings ====
    // Leaves out tasks of mail tagged "Automated / System"; a change ends
    // multi-selection and reloads the tasks and their counts.
    ObservableProperty<bool> todoHideAutomated{true};
    ObservableProperty<bool> tasksBoardMode{false};
    ObservableProperty<bool> tasksBoardShowDone{false};
    ObservableProperty<bool> privateTasksGrouped{false};
    ObservableProperty<bool> privateTasksTableMode{false};
    // Written only when it changes.
    ObservableProperty<TaskPlanningWindow> taskPlanningWindow{TaskPlanningWindow::twoWeeks};
    ObservableProperty<std::optional<QDateTime>> staleTodoBannerDismissedAt;

    // ==== Projection ====
    // Every assignment, equal or not, regroups the tasks and raises todosVersion.
    ObservableProperty<QList<TodoItem>> todos;
    ObservableProperty<qint64> todosVersion{0};
    ObservableProperty<QList<FocusGroup>> todoGroups;
    ObservableProperty<QList<TodoDependency>> todoDependencies;
    ObservableProperty<QHash<QString, int>> attachmentCountsByTodo;
    ObservableProperty<QList<TodoColumn>> todoColumns;
    ObservableProperty<QHash<QString, int>> privateProjectTodoCounts;
    // The session (lower-case UUID text) the project counts were loaded for.
    ObservableProperty<std::optional<QString>> privateProjectTodoCountsSession;
    ObservableProperty<qint64> privateProjectTaskRevision{0};

    // ==== Selection and editing ====
    // Every assignment turns the task sheet over the calendar off and drops a
    // fallback copy that no longer matches.
    ObservableProperty<std::optional<QString>> selectedTodoID;
    // The selected task while it is not in `todos` (opened from another scope).
    ObservableProperty<std::optional<TodoItem>> selectedTodoFallback;
    ObservableProperty<std::optional<QString>> editingTitleTodoID;
    // Every assignment of false ends multi-selection (deselectAllTodos).
    ObservableProperty<bool> todoSelectMode{false};
    ObservableProperty<QSet<QString>> selectedTodoIDs;
    // The tasks a select-all works on.
    ObservableProperty<std::optional<QList<TodoItem>>> todoSelectionPool;
    ObservableProperty<bool> todoSelectAllInProgress{false};

    // ==== Filters and requests ====
    // Changing the section ends multi-selection.
    ObservableProperty<TaskPageSection> taskPageSection{TaskPageSection::personal};
    // Changing the scope ends multi-selection and reloads the tasks.
    ObservableProperty<TodoListScope> todoScope{TodoListScope::active};
    ObservableProperty<bool> todoAssignedToMe{false};
    ObservableProperty<QString> privateTaskProjectFilter;
    ObservableProperty<QString> taskSearchQuery;
    // Request counter: the focus view opens the shared-task editor.
    ObservableProperty<qint64> sharedTaskEditorRequest{0};

    // ==== Undo and notices ====
    ObservableProperty<std::optional<ColumnDeletion>> lastColumnDeletion;
    ObservableProperty<std::optional<TodoRejection>> lastTodoRejection;

    // ==== Counts ====
    ObservableProperty<int> activeTodoCount{0};
    ObservableProperty<int> dueTodoCount{0};
    // Shown as the launcher badge; every assignment sets the badge again.
    ObservableProperty<int> overdueTodoCount{0};

    // Raised by deselectAllTodos(): a select-all started before it drops its result.
    quint64 todoSelectionGeneration = 0;

    // Ends multi-selection: cancels a running select-all and empties the selection.
    void deselectAllTodos();
    // Regroups the tasks when `now` falls on another local day than the last grouping.
    void regroupTodosIfDayChanged(const QDateTime &now);
    // Reads the active, due and overdue counts from the open store (without
    // the hidden tag while automated tasks are hidden) and assigns each when
    // it changed; the overdue count is assigned in any case so the badge is
    // set again. A late result of an ended session is dropped.
    QFuture<void> refreshTodoCounts();
    // The tags whose tasks the lists and counts leave out.
    QStringList hiddenEmailTags() const;
    // The launcher badge text for an overdue count: empty (no badge) below 1.
    static QString badgeLabel(int overdueCount);

    // Loads the tasks of the current scope. Provided by the private tasks feature.
    std::function<QFuture<void>()> reloadTodos;
    // Shows `label` on the application's launcher entry, or removes the badge
    // for an empty label. Provided by the platform layer.
    std::function<void(const QString &label)> setLauncherBadge;

    static inline const QString automatedTag = QStringLiteral("Automated / System");

    static inline const QString hideAutomatedKey = QStringLiteral("todoHideAutomated");
    static inline const QString boardModeKey = QStringLiteral("tasksBoardMode");
    static inline const QString boardShowDoneKey = QStringLiteral("tasksBoardShowDone");
    static inline const QString groupedKey = QStringLiteral("privateTasksGrouped");
    static inline const QString tableModeKey = QStringLiteral("privateTasksTableMode");
    static inline const QString planningWindowKey = QStringLiteral("taskPlanningWindow");
    static inline const QString staleBannerDismissedKey = QStringLiteral("staleTodoBannerDismissedAt");

private:
    QDateTime startOfDay(const QDateTime &moment) const;
    void regroup(const QDateTime &day);
    // Runs `work` once the event loop is back, unless the state is gone.
    void onMainThreadSoon(std::function<void()> work);

    AppState &m_state;
    // The start of the local day todoGroups was computed on; invalid (no
    // day at all) before the first grouping.
    QDateTime m_todoGroupsDay;
};
