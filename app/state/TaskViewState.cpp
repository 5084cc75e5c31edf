#include "state/TaskViewState.h"

#include "platform/Clock.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"

TaskViewState::TaskViewState(AppState &state)
    : m_state(state)
{
    UserDefaults &defaults = m_state.accountDefaults();
    StatePersistence::persist(tasksBoardMode, defaults, boardModeKey);
    StatePersistence::persist(tasksBoardShowDone, defaults, boardShowDoneKey);
    StatePersistence::persist(privateTasksGrouped, defaults, groupedKey);
    StatePersistence::persist(privateTasksTableMode, defaults, tableModeKey);
    StatePersistence::persist(staleTodoBannerDismissedAt, defaults, staleBannerDismissedKey);

    taskPlanningWindow.setChangeHandler([this](const TaskPlanningWindow &previous) {
        if (taskPlanningWindow.get() != previous)
            StatePersistence::write(m_state.accountDefaults(), planningWindowKey, taskPlanningWindow.get());
    });

    todoHideAutomated.setChangeHandler([this](const bool &previous) {
        StatePersistence::write(m_state.accountDefaults(), hideAutomatedKey, todoHideAutomated.get());
        if (todoHideAutomated.get() == previous)
            return;
        deselectAllTodos();
        onMainThreadSoon([this] {
            QFuture<void> reload = reloadTodos ? reloadTodos() : QtFuture::makeReadyFuture();
            reload.then(Continuation::host(), Continuation::guarded(&m_state, [this] {
                m_state.mailSyncDriver().refreshCounts();
                refreshTodoCounts();
            }));
        });
    });

    todos.setChangeHandler([this](const QList<TodoItem> &) {
        regroup(startOfDay(m_state.clock().now()));
    });

    selectedTodoID.setChangeHandler([this](const std::optional<QString> &) {
        const std::optional<TodoItem> &fallback = selectedTodoFallback.get();
        if (fallback && selectedTodoID.get() != fallback->id)
            selectedTodoFallback.set(std::nullopt);
        m_state.navigation().taskSheetOverCalendar.set(false);
    });

    todoSelectMode.setChangeHandler([this](const bool &) {
        if (!todoSelectMode.get())
            deselectAllTodos();
    });

    taskPageSection.setChangeHandler([this](const TaskPageSection &previous) {
        if (taskPageSection.get() != previous)
            todoSelectMode.set(false);
    });

    todoScope.setChangeHandler([this](const TodoListScope &previous) {
        if (todoScope.get() == previous)
            return;
        deselectAllTodos();
        onMainThreadSoon([this] {
            if (reloadTodos)
                reloadTodos();
        });
    });

    overdueTodoCount.setChangeHandler([this](const int &) {
        if (setLauncherBadge)
            setLauncherBadge(badgeLabel(overdueTodoCount.get()));
    });
}

void TaskViewState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    todoHideAutomated.restore(defaults.boolean(hideAutomatedKey).value_or(true));
    tasksBoardMode.restore(defaults.boolean(boardModeKey).value_or(false));
    tasksBoardShowDone.restore(defaults.boolean(boardShowDoneKey).value_or(false));
    privateTasksGrouped.restore(defaults.boolean(groupedKey).value_or(false));
    privateTasksTableMode.restore(defaults.boolean(tableModeKey).value_or(false));
    taskPlanningWindow.restore(StatePersistence::readEnum(defaults, planningWindowKey, TaskPlanningWindow::twoWeeks));
    staleTodoBannerDismissedAt.restore(StatePersistence::readDate(defaults, staleBannerDismissedKey));
}

void TaskViewState::deselectAllTodos()
{
    ++todoSelectionGeneration;
    todoSelectAllInProgress.set(false);
    selectedTodoIDs.mutate([](QSet<QString> &ids) { ids.clear(); });
    if (todoSelectionPool.get())
        todoSelectionPool.set(std::nullopt);
}

void TaskViewState::regroupTodosIfDayChanged(const QDateTime &now)
{
    const QDateTime today = startOfDay(now);
    if (m_todoGroupsDay.isValid() && m_todoGroupsDay == today)
        return;
    regroup(today);
}

void TaskViewState::regroup(const QDateTime &day)
{
    const QList<FocusGroup> groups = FocusBuckets::group(todos.get(), m_state.clock());
    todoGroups.mutate([&groups](QList<FocusGroup> &current) { current = groups; });
    m_todoGroupsDay = day;
    todosVersion.mutate([](qint64 &version) { ++version; });
}

QDateTime TaskViewState::startOfDay(const QDateTime &moment) const
{
    return moment.toLocalTime().date().startOfDay(Qt::LocalTime).toUTC();
}

QStringList TaskViewState::hiddenEmailTags() const
{
    return todoHideAutomated.get() ? QStringList{automatedTag} : QStringList{};
}

QString TaskViewState::badgeLabel(int overdueCount)
{
    return overdueCount >= 1 ? QString::number(overdueCount) : QString();
}

QFuture<void> TaskViewState::refreshTodoCounts()
{
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (!accountStore->current())
        return QtFuture::makeReadyFuture();
    struct Counts
    {
        qint64 active = 0;
        EmailStore::DueTodoCounts due;
    };
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    return StoreTask::run(std::move(accountStore), false,
                          [hidden = hiddenEmailTags()](EmailStore &store) {
                              return Counts{store.activeTodoCount(hidden), store.dueTodoCounts(hidden)};
                          })
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, session](const StoreOutcome<Counts> &outcome) {
            if (!outcome.succeeded() || !m_state.isCurrentSession(session))
                return;
            const auto assignIfChanged = [](ObservableProperty<int> &property, qint64 value) {
                if (property.get() != static_cast<int>(value))
                    property.set(static_cast<int>(value));
            };
            assignIfChanged(activeTodoCount, outcome.value->active);
            assignIfChanged(dueTodoCount, outcome.value->due.due);
            overdueTodoCount.set(static_cast<int>(outcome.value->due.overdue));
        }));
}

void TaskViewState::onMainThreadSoon(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_state, std::move(work), Qt::QueuedConnection);
}
