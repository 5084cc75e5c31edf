#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

using Feedback = EmailStore::TodoFeedbackRecord;

Feedback feedback(TodoFeedbackEvent event, const QString &emailId = QString(),
                  const std::optional<QString> &oldValue = std::nullopt,
                  const std::optional<QList<qint64>> &reverses = std::nullopt)
{
    Feedback record;
    record.emailId = emailId;
    record.fromEmail = QStringLiteral("Ann@Example.org");
    record.event = event;
    record.oldValue = oldValue;
    record.newValue = QStringLiteral("new");
    record.reversesFeedbackIds = reverses;
    return record;
}

class TaskEditsTest : public TaskStoreTest
{
protected:
    std::string feedbackRows()
    {
        return rows("SELECT id, COALESCE(todo_id, '-'), event, COALESCE(old_value, '-'), "
                    "COALESCE(new_value, '-') FROM todo_feedback ORDER BY id");
    }
    std::string reversals()
    {
        return rows("SELECT feedback_id || '>' || reversed_by FROM todo_feedback_reversals ORDER BY feedback_id");
    }
};

TEST_F(TaskEditsTest, GuardedEditsOfAMissingTaskWriteNothing)
{
    const QString id = QStringLiteral("gone");
    const std::function<void()> edits[] = {
        [&] { store->updateTodoStatus(id, TodoStatus::completed, feedback(TodoFeedbackEvent::completed)); },
        [&] { store->updateTodoSummary(id, QStringLiteral("x"), feedback(TodoFeedbackEvent::summaryEdited)); },
        [&] { store->updateTodoPriority(id, TodoPriority::high, feedback(TodoFeedbackEvent::priorityRaised)); },
        [&] {
            store->updateTodoDeadline(id, clock->now(), DeadlineKind::explicit_, QString(),
                                      feedback(TodoFeedbackEvent::deadlineChanged));
        },
        [&] { store->confirmTodo(id, feedback(TodoFeedbackEvent::confirmed)); },
        [&] { store->restoreSuggestion(id, TodoDetection::possible, 0.4, feedback(TodoFeedbackEvent::restored)); },
    };
    for (const auto &edit : edits)
        EXPECT_EQ(storeErrorOf(edit), "task gone no longer exists");
    EXPECT_EQ(count("todo_feedback"), 0);
}

TEST_F(TaskEditsTest, FeedbackForAVanishedMailRollsTheEditBack)
{
    addTodo("t", "");
    EXPECT_EQ(storeErrorOf([&] {
                  store->updateTodoSummary(QStringLiteral("t"), QStringLiteral("Changed"),
                                           feedback(TodoFeedbackEvent::summaryEdited, QStringLiteral("deleted-mail")));
              }),
              "the message no longer exists");
    EXPECT_EQ(rows("SELECT summary, user_modified FROM todos"), "Task t|0");
    EXPECT_EQ(count("todo_feedback"), 0);
}

TEST_F(TaskEditsTest, StatusEditsSetCompletionAndOwnership)
{
    struct Case
    {
        TodoStatus status;
        const char *expected; // status | user_modified | completed_at is now
    };
    const Case cases[] = {
        {TodoStatus::completed, "completed|1|1"},
        {TodoStatus::dismissed, "dismissed|1|0"},
        {TodoStatus::notTodo, "not_todo|1|0"},
        {TodoStatus::backlog, "backlog|0|0"},
        {TodoStatus::open, "open|1|0"},
    };
    const QString sql =
        QStringLiteral("SELECT status, user_modified, COALESCE(completed_at = %1, 0) FROM todos").arg(secs(clock->now()));
    for (const Case &c : cases) {
        exec("DELETE FROM todos");
        addTodo("t", "", "status = 'completed', completed_at = 5");
        store->updateTodoStatus(QStringLiteral("t"), c.status, feedback(TodoFeedbackEvent::completed));
        EXPECT_EQ(rows(sql), c.expected);
    }
    // The single edit always records the caller's row, also for a task
    // already in that status.
    EXPECT_EQ(count("todo_feedback"), 5);
}

TEST_F(TaskEditsTest, BulkStatusChangeSkipsUnchangedTasksAndCountsEachOnce)
{
    addEmail("m1", "Bob@Example.org");
    addTodo("a", "m1", "model_json = '{\"x\":1}'");
    addTodo("b", "");
    addTodo("done", "", "status = 'completed', completed_at = 7");
    addTodo("restoreMe", "", "status = 'dismissed', user_modified = 1");
    store->bulkUpdateTodoStatus({"a", "a", "b", "done", "restoreMe", "missing"}, TodoStatus::completed,
                                TodoFeedbackEvent::completed, {{"restoreMe", TodoDetection::todo, 0.9, {}}});

    EXPECT_EQ(rows(QStringLiteral("SELECT id, status, user_modified, completed_at = %1 FROM todos ORDER BY id")
                       .arg(secs(clock->now()))),
              "a|completed|1|1 / b|completed|1|1 / done|completed|0|0 / restoreMe|open|1|NULL");
    EXPECT_EQ(rows("SELECT todo_id, email_id, from_email, event, old_value, new_value, model_prediction "
                   "FROM todo_feedback ORDER BY todo_id"),
              "a|m1|bob@example.org|completed|open|completed|{\"x\":1} / "
              "b|||completed|open|completed| / "
              "restoreMe|||restored|dismissed|open|");
}

TEST_F(TaskEditsTest, BulkStatusChangeWithNothingToDoRunsNoStatement)
{
    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->bulkUpdateTodoStatus({}, TodoStatus::completed, TodoFeedbackEvent::completed, {});
    EXPECT_EQ(log.size(), 0);
}

TEST_F(TaskEditsTest, ReopeningReturnsUnsureSuggestionsAndCancelsTheirVerdict)
{
    addEmail("m1", "ann@example.org", "triage_status = 'skipped', triage_at = 1");
    addTodo("unsure", "m1", "detection = 'possible', confidence = 0.9");
    store->updateTodoStatus(QStringLiteral("unsure"), TodoStatus::notTodo,
                            feedback(TodoFeedbackEvent::notTodo, QStringLiteral("m1"), QStringLiteral("open")));
    // The verdict set user_modified; the task state's rejection keeps the
    // suggestion untouched, as the triage verdicts do.
    exec("UPDATE todos SET user_modified = 0 WHERE id = 'unsure'");
    EXPECT_EQ(store->senderFeedbackStats().value(QStringLiteral("ann@example.org")),
              (EmailStore::SenderFeedbackCounts{1, 0}));

    store->reopenTodo(QStringLiteral("unsure"));
    EXPECT_EQ(rows("SELECT status, user_modified, detection, confidence FROM todos"), "open|0|possible|0.9");
    EXPECT_EQ(value("SELECT COALESCE(triage_status, 'none') FROM emails"), QStringLiteral("none"));
    EXPECT_EQ(reversals(), "1>2");
    EXPECT_EQ(store->senderFeedbackStats().value(QStringLiteral("ann@example.org")),
              (EmailStore::SenderFeedbackCounts{0, 0}));

    // Reopening an open task writes nothing.
    store->reopenTodo(QStringLiteral("unsure"));
    EXPECT_EQ(count("todo_feedback"), 2);
}

TEST_F(TaskEditsTest, ReopeningAConfidentOrTouchedTaskMakesItTheUsers)
{
    struct Case
    {
        const char *assignments;
        const char *expected; // status|user_modified|completed_at
    };
    const Case cases[] = {
        {"detection = 'todo', confidence = 0.6, user_modified = 0, status = 'completed', completed_at = 3",
         "open|1|NULL"},
        {"detection = 'possible', confidence = 0.1, user_modified = 1, status = 'dismissed'", "open|1|NULL"},
    };
    for (const Case &c : cases) {
        exec("DELETE FROM todos; DELETE FROM todo_feedback; DELETE FROM todo_feedback_reversals");
        addTodo("t", "", c.assignments);
        store->updateTodoStatus(QStringLiteral("t"), TodoStatus::completed, feedback(TodoFeedbackEvent::completed));
        exec(QStringLiteral("UPDATE todos SET %1 WHERE id = 't'").arg(c.assignments));
        store->reopenTodo(QStringLiteral("t"));
        EXPECT_EQ(rows("SELECT status, user_modified, COALESCE(completed_at, 'NULL') FROM todos"), c.expected);
        EXPECT_EQ(value("SELECT event FROM todo_feedback ORDER BY id DESC LIMIT 1"), QStringLiteral("restored"));
        EXPECT_EQ(reversals(), "");
    }
}

TEST_F(TaskEditsTest, RestoreRowsCancelOnlyWhatTheyMay)
{
    addTodo("t", "");
    const QString id = QStringLiteral("t");
    const auto record = [&](TodoFeedbackEvent event, const std::optional<QString> &oldValue = std::nullopt,
                            const std::optional<QList<qint64>> &reverses = std::nullopt) {
        store->updateTodoSummary(id, QStringLiteral("s"), feedback(event, QString(), oldValue, reverses));
    };
    record(TodoFeedbackEvent::dismissed);                           // 1
    record(TodoFeedbackEvent::restored);                            // 2: cancels 1
    record(TodoFeedbackEvent::restored);                            // 3: the latest verdict is a restore
    record(TodoFeedbackEvent::movedToBacklog);                      // 4
    record(TodoFeedbackEvent::restored);                            // 5: the latest is a move to the backlog
    record(TodoFeedbackEvent::completed);                           // 6
    record(TodoFeedbackEvent::restored, QStringLiteral("backlog")); // 7: back from the backlog cancels nothing
    record(TodoFeedbackEvent::summaryEdited, std::nullopt, QList<qint64>{6, 6, 8, 99}); // 8: 6 once; 8, 99 not older
    record(TodoFeedbackEvent::restored, std::nullopt, QList<qint64>{1}); // 9: 1 is cancelled already
    EXPECT_EQ(reversals(), "1>2 / 6>8");
}

TEST_F(TaskEditsTest, SenderStatisticsCountUncancelledReactions)
{
    addEmail("m1");
    addTodo("t", "m1");
    const QString t = QStringLiteral("t");
    const QString m1 = QStringLiteral("m1");
    // The caller's sender text ("Ann@Example.org") is stored lower-cased.
    store->updateTodoSummary(t, "s", feedback(TodoFeedbackEvent::confirmed, m1));
    store->updateTodoSummary(t, "s", feedback(TodoFeedbackEvent::priorityRaised, m1));
    store->updateTodoSummary(t, "s", feedback(TodoFeedbackEvent::dismissed, m1));
    store->updateTodoSummary(t, "s", feedback(TodoFeedbackEvent::priorityLowered, m1));
    store->updateTodoSummary(t, "s", feedback(TodoFeedbackEvent::restored, m1)); // cancels the dismissal
    Feedback neutral = feedback(TodoFeedbackEvent::deadlineChanged);
    neutral.fromEmail = QStringLiteral("dave@example.org");
    store->updateTodoSummary(t, "s", neutral);
    Feedback anonymous = feedback(TodoFeedbackEvent::notTodo);
    anonymous.fromEmail.clear();
    store->updateTodoSummary(t, "s", anonymous);

    const QHash<QString, EmailStore::SenderFeedbackCounts> stats = store->senderFeedbackStats();
    EXPECT_EQ(stats.size(), 2);
    EXPECT_EQ(stats.value("ann@example.org"), (EmailStore::SenderFeedbackCounts{1, 2}));
    ASSERT_TRUE(stats.contains("dave@example.org"));
    EXPECT_EQ(stats.value("dave@example.org"), (EmailStore::SenderFeedbackCounts{0, 0}));
}

TEST_F(TaskEditsTest, PriorityEditsScoreTheUsersChoiceAndBulkSkipsMissingTasks)
{
    addTodo("t", "", QStringLiteral("deadline_kind = 'explicit', deadline_date = %1").arg(secs(local(2026, 3, 11, 9))));
    addTodo("u", "", QStringLiteral("deadline_kind = 'unclear', deadline_date = %1").arg(secs(local(2026, 3, 11, 9))));
    store->bulkUpdateTodoPriorities({{"t", TodoPriority::high, feedback(TodoFeedbackEvent::priorityRaised)},
                                     {"missing", TodoPriority::low, feedback(TodoFeedbackEvent::priorityLowered)},
                                     {"u", TodoPriority::low, feedback(TodoFeedbackEvent::priorityLowered)}});
    EXPECT_EQ(rows("SELECT id, priority, round(priority_score, 4), priority_user_set, user_modified FROM todos "
                   "ORDER BY id"),
              "t|high|0.95|1|1 / u|low|0.1|1|1");
    EXPECT_EQ(rows("SELECT todo_id FROM todo_feedback ORDER BY id"), "t / u");

    // One failing mutation (its feedback names a vanished mail) takes the
    // whole batch back.
    const std::string before = rows("SELECT * FROM todos ORDER BY id");
    EXPECT_EQ(storeErrorOf([&] {
                  store->bulkUpdateTodoPriorities(
                      {{"u", TodoPriority::high, feedback(TodoFeedbackEvent::priorityRaised)},
                       {"t", TodoPriority::low, feedback(TodoFeedbackEvent::priorityLowered, "deleted-mail")}});
              }),
              "the message no longer exists");
    EXPECT_EQ(rows("SELECT * FROM todos ORDER BY id"), before);
    EXPECT_EQ(count("todo_feedback"), 2);
}

TEST_F(TaskEditsTest, DeadlineEditsRescoreMoveTheReminderAndKeepAUsersPriority)
{
    const QDateTime oldDeadline = local(2026, 3, 20, 17);
    const QDateTime reminder = local(2026, 3, 18, 9, 30);
    const QString common = QStringLiteral("deadline_kind = 'explicit', deadline_date = %1, reminder_at = %2, "
                                          "priority_base_score = 0.3, priority_scored_at = %3")
                               .arg(secs(oldDeadline), secs(reminder), secs(clock->now()));
    addTodo("auto", "", common + ", priority = 'low', priority_score = 0.35");
    addTodo("mine", "", common + ", priority = 'low', priority_score = 0.2, priority_user_set = 1");

    const QDateTime newDeadline = local(2026, 3, 25, 12);
    store->bulkUpdateTodoDeadlines(
        {{"auto", local(2026, 3, 11, 12), DeadlineKind::explicit_, "tomorrow", feedback(TodoFeedbackEvent::deadlineChanged)},
         {"mine", newDeadline, DeadlineKind::implied, "next week", feedback(TodoFeedbackEvent::deadlineChanged)}});

    // 0.3 + 0.35 (due tomorrow) is high; the reminder would land on the 9th,
    // in the past, and is cleared.
    EXPECT_EQ(rows("SELECT priority, round(priority_score, 4), COALESCE(reminder_at, 'NULL'), deadline_text "
                   "FROM todos WHERE id = 'auto'"),
              "high|0.65|NULL|tomorrow");
    // The user's low stays; the reminder keeps its two days' lead and time.
    EXPECT_EQ(rows("SELECT priority, round(priority_score, 4), deadline_kind FROM todos WHERE id = 'mine'"),
              "low|0.11|implied");
    EXPECT_EQ(value("SELECT reminder_at FROM todos WHERE id = 'mine'").toDouble(),
              double(local(2026, 3, 23, 9, 30).toSecsSinceEpoch()));
}

struct ReminderCase
{
    const char *name;
    std::optional<QDateTime> reminder;
    std::optional<QDateTime> oldDeadline;
    std::optional<QDateTime> newDeadline;
    std::optional<QDateTime> expected;
};

QDateTime berlin(int day, int hour, int minute = 0, int month = 3)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}

class ReminderFollowingDeadlineTest : public ::testing::TestWithParam<ReminderCase>
{
};

TEST_P(ReminderFollowingDeadlineTest, KeepsTheLeadAndTimeOfDay)
{
    const QDateTime now = berlin(5, 12);
    EXPECT_EQ(EmailStore::reminderFollowingDeadline(GetParam().reminder, GetParam().oldDeadline,
                                                    GetParam().newDeadline, now),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReminderFollowingDeadlineTest,
    ::testing::Values(
        ReminderCase{"MovesWithTheDeadline", berlin(8, 9, 30), berlin(10, 17), berlin(20, 10), berlin(18, 9, 30)},
        ReminderCase{"SameDayKeepsIt", berlin(8, 9, 30), berlin(10, 17), berlin(10, 8), berlin(8, 9, 30)},
        ReminderCase{"AfterTheOldDeadlineKeepsIt", berlin(11, 9), berlin(10, 17), berlin(20, 10), berlin(11, 9)},
        ReminderCase{"MovedIntoThePastIsCleared", berlin(8, 9, 30), berlin(10, 17), berlin(6, 10), std::nullopt},
        ReminderCase{"NoReminder", std::nullopt, berlin(10, 17), berlin(20, 10), std::nullopt},
        ReminderCase{"NoOldDeadline", berlin(8, 9, 30), std::nullopt, berlin(20, 10), berlin(8, 9, 30)},
        ReminderCase{"NoNewDeadline", berlin(8, 9, 30), berlin(10, 17), std::nullopt, berlin(8, 9, 30)},
        // 02:30 does not exist on 29 March in Berlin: the first time after the
        // gap, 03:00.
        ReminderCase{"IntoTheSpringGap", berlin(8, 2, 30), berlin(10, 17), berlin(31, 10), berlin(29, 3, 0)}),
    [](const ::testing::TestParamInfo<ReminderCase> &info) { return info.param.name; });

TEST_F(TaskEditsTest, ReminderCandidatesAreOpenTasksOfUnblockedSenders)
{
    addEmail("blockedMail", "spam@example.org");
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");
    addTodo("past", "", "reminder_at = 10");
    addTodo("done", "", "reminder_at = 10, status = 'completed'");
    addTodo("blocked", "blockedMail", "reminder_at = 10");
    addTodo("none", "");
    store->updateTodoReminder(QStringLiteral("none"), local(2026, 3, 12, 8));
    store->updateTodoReminder(QStringLiteral("missing"), local(2026, 3, 12, 8));

    QStringList found;
    for (const TodoReminderCandidate &candidate : store->todoReminderCandidates())
        found << candidate.id;
    found.sort();
    EXPECT_EQ(found, (QStringList{"none", "past"}));
    EXPECT_EQ(value("SELECT user_modified FROM todos WHERE id = 'none'"), QStringLiteral("0"));
}

} // namespace
