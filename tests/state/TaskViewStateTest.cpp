#include "state/AppState.h"

#include "EmailStoreTestAccess.h"
#include "MailStateFixture.h"
#include "QtPrinters.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class TaskViewStateTest : public MailStateTest
{
protected:
    static TodoItem task(const QString &id, std::optional<QDateTime> deadline = std::nullopt, double score = 0.5)
    {
        TodoItem todo;
        todo.id = id;
        todo.confidence = 0.9;
        todo.priorityScore = score;
        if (deadline) {
            todo.deadlineKind = DeadlineKind::explicit_;
            todo.deadlineDate = deadline;
        }
        return todo;
    }

    static QList<FocusBucket> buckets(const QList<FocusGroup> &groups)
    {
        QList<FocusBucket> result;
        for (const FocusGroup &group : groups)
            result.append(group.bucket);
        return result;
    }

    // An open accepted task of the stored mail `emailId`, due at `deadline`.
    static void addStoredTask(EmailStore &store, const QString &id, const QString &emailId, const QDateTime &deadline)
    {
        EmailStoreTestAccess::run(store,
                                  "INSERT INTO todos (id, email_id, summary, confidence, deadline_kind, "
                                  "deadline_date, status) VALUES (?, ?, 'Reply', 0.9, 'explicit', ?, 'open')",
                                  {id, emailId, static_cast<double>(deadline.toSecsSinceEpoch())});
    }

    const QTimeZone berlin{"Europe/Berlin"};
};

TEST_F(TaskViewStateTest, EveryAssignmentOfTheTasksRegroupsThemIntoFocusBuckets)
{
    clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin)); // a Wednesday
    const auto state = makeState();
    TaskViewState &tasks = state->taskView();
    QSignalSpy groupsChanged(tasks.todoGroups.notifier(), &PropertyNotifier::changed);

    TodoItem done = task(QStringLiteral("done"));
    done.status = TodoStatus::completed;
    TodoItem unsure = task(QStringLiteral("unsure"));
    unsure.detection = TodoDetection::possible;
    TodoItem unclear = task(QStringLiteral("unclear"), QDateTime(QDate(2026, 3, 4), QTime(12, 0), berlin));
    unclear.deadlineKind = DeadlineKind::unclear;
    const QList<TodoItem> list{
        done,
        task(QStringLiteral("later"), QDateTime(QDate(2026, 3, 12), QTime(9, 0), berlin)),
        task(QStringLiteral("today-late"), QDateTime(QDate(2026, 3, 4), QTime(18, 0), berlin)),
        task(QStringLiteral("today-early"), QDateTime(QDate(2026, 3, 4), QTime(8, 0), berlin)),
        task(QStringLiteral("overdue"), QDateTime(QDate(2026, 3, 3), QTime(23, 59), berlin)),
        task(QStringLiteral("week"), QDateTime(QDate(2026, 3, 11), QTime(9, 0), berlin)),
        task(QStringLiteral("tomorrow"), QDateTime(QDate(2026, 3, 5), QTime(0, 0), berlin)),
        unsure,
        unclear,
    };

    tasks.todos.set(list);
    EXPECT_EQ(buckets(tasks.todoGroups.get()),
              (QList<FocusBucket>{FocusBucket::suggested, FocusBucket::overdue, FocusBucket::today,
                                  FocusBucket::tomorrow, FocusBucket::thisWeek, FocusBucket::later,
                                  FocusBucket::noDate, FocusBucket::done}));
    const FocusGroup &today = tasks.todoGroups.get().at(2);
    ASSERT_EQ(today.todos.size(), 2);
    EXPECT_EQ(today.todos.at(0).id, QStringLiteral("today-early")) << "a day's tasks follow their deadline time";
    EXPECT_EQ(tasks.todosVersion.get(), 1);

    tasks.todos.set(list);
    EXPECT_EQ(tasks.todosVersion.get(), 2) << "an equal list still counts as a new projection";
    EXPECT_EQ(groupsChanged.count(), 2);
}

TEST_F(TaskViewStateTest, TheGroupsFollowTheDayOnlyWhenItChanged)
{
    clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(23, 0), berlin));
    const auto state = makeState();
    TaskViewState &tasks = state->taskView();
    tasks.todos.set({task(QStringLiteral("t"), QDateTime(QDate(2026, 3, 5), QTime(9, 0), berlin))});
    ASSERT_EQ(buckets(tasks.todoGroups.get()), QList<FocusBucket>{FocusBucket::tomorrow});
    QSignalSpy groupsChanged(tasks.todoGroups.notifier(), &PropertyNotifier::changed);

    tasks.regroupTodosIfDayChanged(clock->now());
    tasks.regroupTodosIfDayChanged(clock->now().addSecs(30 * 60));
    EXPECT_EQ(tasks.todosVersion.get(), 1);
    EXPECT_EQ(groupsChanged.count(), 0);

    clock->setNow(QDateTime(QDate(2026, 3, 5), QTime(0, 5), berlin));
    tasks.regroupTodosIfDayChanged(clock->now());
    tasks.regroupTodosIfDayChanged(clock->now());
    EXPECT_EQ(buckets(tasks.todoGroups.get()), QList<FocusBucket>{FocusBucket::today});
    EXPECT_EQ(tasks.todosVersion.get(), 2) << "after midnight the tasks are regrouped once";
    EXPECT_EQ(groupsChanged.count(), 1);
}

TEST_F(TaskViewStateTest, TheFallbackTaskLivesOnlyWhileItIsSelected)
{
    const auto state = makeState();
    TaskViewState &tasks = state->taskView();
    const TodoItem elsewhere = task(QStringLiteral("elsewhere"));

    tasks.selectedTodoFallback.set(elsewhere);
    tasks.selectedTodoID.set(elsewhere.id);
    EXPECT_EQ(tasks.selectedTodoFallback.get(), elsewhere);

    state->navigation().taskSheetOverCalendar.set(true);
    tasks.selectedTodoID.set(elsewhere.id);
    EXPECT_FALSE(state->navigation().taskSheetOverCalendar.get()) << "re-selecting still closes the calendar sheet";
    EXPECT_EQ(tasks.selectedTodoFallback.get(), elsewhere);

    tasks.selectedTodoID.set(QStringLiteral("other"));
    EXPECT_EQ(tasks.selectedTodoFallback.get(), std::nullopt);

    tasks.selectedTodoFallback.set(elsewhere);
    tasks.selectedTodoID.set(std::nullopt);
    EXPECT_EQ(tasks.selectedTodoFallback.get(), std::nullopt) << "clearing the selection clears the fallback";
}

TEST_F(TaskViewStateTest, ChangingSectionOrScopeEndsMultiSelectionButReassigningDoesNot)
{
    const auto state = makeState();
    TaskViewState &tasks = state->taskView();
    int reloads = 0;
    tasks.reloadTodos = [&reloads] {
        ++reloads;
        return QtFuture::makeReadyFuture();
    };
    const auto select = [&tasks] {
        tasks.todoSelectMode.set(true);
        tasks.selectedTodoIDs.set({QStringLiteral("a"), QStringLiteral("b")});
        tasks.todoSelectionPool.set(QList<TodoItem>{});
        tasks.todoSelectAllInProgress.set(true);
    };

    select();
    tasks.taskPageSection.set(TaskPageSection::personal);
    tasks.todoScope.set(TodoListScope::active);
    drain();
    EXPECT_EQ(tasks.selectedTodoIDs.get().size(), 2);
    EXPECT_TRUE(tasks.todoSelectMode.get());
    EXPECT_EQ(reloads, 0) << "the same scope neither deselects nor reloads";

    tasks.taskPageSection.set(TaskPageSection::shared);
    EXPECT_FALSE(tasks.todoSelectMode.get());
    EXPECT_TRUE(tasks.selectedTodoIDs.get().isEmpty());
    EXPECT_EQ(tasks.todoSelectionPool.get(), std::nullopt);
    EXPECT_FALSE(tasks.todoSelectAllInProgress.get());

    select();
    const quint64 generation = tasks.todoSelectionGeneration;
    tasks.todoScope.set(TodoListScope::completed);
    EXPECT_TRUE(tasks.selectedTodoIDs.get().isEmpty());
    EXPECT_GT(tasks.todoSelectionGeneration, generation) << "a running select-all is cancelled";
    EXPECT_EQ(reloads, 0) << "the reload runs as a task of its own";
    drain();
    EXPECT_EQ(reloads, 1);
}

TEST_F(TaskViewStateTest, SettingsRestoreWithTheirDefaultsAndWriteAsTheyShould)
{
    struct Case
    {
        const char *name;
        QByteArray stored;
        bool hideAutomated;
        TaskPlanningWindow window;
        std::optional<QDateTime> dismissedAt;
    };
    const Case cases[] = {
        {"absent", R"({})", true, TaskPlanningWindow::twoWeeks, std::nullopt},
        {"stored", R"({"todoHideAutomated": false, "taskPlanningWindow": "Last month",
                       "staleTodoBannerDismissedAt": 1772441100.5})",
         false, TaskPlanningWindow::month, QDateTime::fromMSecsSinceEpoch(1772441100500, Qt::UTC)},
        {"unknown or of another type", R"({"todoHideAutomated": "false", "taskPlanningWindow": "Last year",
                                           "staleTodoBannerDismissedAt": -3})",
         true, TaskPlanningWindow::twoWeeks, std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(path("account.json"));
        QFile file(path("account.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testCase.stored);
        file.close();
        const auto state = makeState();
        const TaskViewState &tasks = state->taskView();
        EXPECT_EQ(tasks.todoHideAutomated.get(), testCase.hideAutomated);
        EXPECT_EQ(tasks.taskPlanningWindow.get(), testCase.window);
        EXPECT_EQ(tasks.staleTodoBannerDismissedAt.get(), testCase.dismissedAt);
    }

    QFile::remove(path("account.json"));
    const auto state = makeState();
    TaskViewState &tasks = state->taskView();
    tasks.taskPlanningWindow.set(TaskPlanningWindow::twoWeeks);
    EXPECT_FALSE(accountDefaults().value("taskPlanningWindow").has_value()) << "an unchanged window writes nothing";
    tasks.taskPlanningWindow.set(TaskPlanningWindow::aiWindow);
    EXPECT_EQ(accountDefaults().string("taskPlanningWindow"), QStringLiteral("All AI mail"));

    tasks.tasksBoardMode.set(false);
    EXPECT_EQ(accountDefaults().boolean("tasksBoardMode"), false) << "an equal value is written again";

    tasks.staleTodoBannerDismissedAt.set(QDateTime::fromSecsSinceEpoch(1772441100, Qt::UTC));
    EXPECT_EQ(accountDefaults().number("staleTodoBannerDismissedAt"), 1772441100.0);
    tasks.staleTodoBannerDismissedAt.set(std::nullopt);
    EXPECT_EQ(accountDefaults().value("staleTodoBannerDismissedAt"), QJsonValue(0));
    EXPECT_EQ(makeState()->taskView().staleTodoBannerDismissedAt.get(), std::nullopt);
}

TEST_F(TaskViewStateTest, TheOverdueCountSetsTheLauncherBadgeOnEveryAssignment)
{
    const auto state = makeState();
    TaskViewState &tasks = state->taskView();
    QStringList badges;
    tasks.setLauncherBadge = [&badges](const QString &label) { badges.append(label); };

    tasks.overdueTodoCount.set(12);
    tasks.overdueTodoCount.set(12);
    tasks.overdueTodoCount.set(0);
    tasks.overdueTodoCount.set(-1);
    EXPECT_EQ(badges, (QStringList{QStringLiteral("12"), QStringLiteral("12"), QString(), QString()}));
}

TEST_F(TaskViewStateTest, ShowingAutomatedTasksReloadsAndRecountsWithoutTheHiddenTag)
{
    clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin));
    const auto state = makeState();
    EmailStore &store = openStore(*state);
    addMail(store, QStringLiteral("m1"));
    addMail(store, QStringLiteral("m2"), QStringLiteral("inbox"), QStringLiteral("Build failed"),
            {QStringLiteral("Automated / System")});
    const QDateTime yesterday(QDate(2026, 3, 3), QTime(9, 0), berlin);
    addStoredTask(store, QStringLiteral("t1"), QStringLiteral("m1"), yesterday);
    addStoredTask(store, QStringLiteral("t2"), QStringLiteral("m2"), yesterday);
    addStoredTask(store, QStringLiteral("t3"), QStringLiteral("m1"), QDateTime(QDate(2026, 3, 4), QTime(18, 0), berlin));

    TaskViewState &tasks = state->taskView();
    QStringList badges;
    tasks.setLauncherBadge = [&badges](const QString &label) { badges.append(label); };
    int reloads = 0;
    tasks.reloadTodos = [&reloads] {
        ++reloads;
        return QtFuture::makeReadyFuture();
    };

    tasks.refreshTodoCounts();
    drain();
    EXPECT_EQ(tasks.activeTodoCount.get(), 2);
    EXPECT_EQ(tasks.dueTodoCount.get(), 2);
    EXPECT_EQ(tasks.overdueTodoCount.get(), 1);

    tasks.selectedTodoIDs.set({QStringLiteral("t1")});
    tasks.todoHideAutomated.set(false);
    EXPECT_TRUE(tasks.selectedTodoIDs.get().isEmpty());
    EXPECT_EQ(accountDefaults().boolean("todoHideAutomated"), false);
    drain();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(tasks.activeTodoCount.get(), 3);
    EXPECT_EQ(tasks.dueTodoCount.get(), 3);
    EXPECT_EQ(tasks.overdueTodoCount.get(), 2);
    EXPECT_EQ(badges, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    tasks.todoHideAutomated.set(false);
    drain();
    EXPECT_EQ(reloads, 1) << "an unchanged setting is only written again";
}

TEST_F(TaskViewStateTest, CountsOfAnEndedSessionAreDropped)
{
    const auto state = makeState();
    EmailStore &store = openStore(*state);
    addMail(store, QStringLiteral("m1"));
    addStoredTask(store, QStringLiteral("t1"), QStringLiteral("m1"), clock->now().addDays(-2));
    TaskViewState &tasks = state->taskView();

    tasks.refreshTodoCounts();
    state->invalidateAccountSession();
    drain();
    EXPECT_EQ(tasks.activeTodoCount.get(), 0);
    EXPECT_EQ(tasks.overdueTodoCount.get(), 0);
}

} // namespace
