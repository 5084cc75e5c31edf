#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

using Row = EmailStore::Row;

QStringList ids(const QList<TodoItem> &items)
{
    QStringList result;
    for (const TodoItem &item : items)
        result << item.id;
    return result;
}

// ---------------------------------------------------------------------------
// The row reader never fails: odd cells fall back to the field's default.

struct ReaderCase
{
    const char *name;
    Row row;
    std::function<void(const TodoItem &)> check;
};

class TaskRowReaderTest : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(TaskRowReaderTest, DecodesOddCellsToDefaults)
{
    GetParam().check(EmailStore::todo(GetParam().row));
}

const QString kSeparator(QChar(0x1F));

INSTANTIATE_TEST_SUITE_P(
    Cells, TaskRowReaderTest,
    ::testing::Values(
        ReaderCase{"EmptyRow", Row{},
                   [](const TodoItem &item) {
                       EXPECT_EQ(item.id, QString());
                       EXPECT_EQ(item.assignee, QStringLiteral("owner"));
                       EXPECT_TRUE(item.isExplicit);
                       EXPECT_EQ(item.status, TodoStatus::open);
                       EXPECT_FALSE(item.projectLink.has_value());
                       EXPECT_TRUE(item.emailTags.isEmpty());
                   }},
        ReaderCase{"UnknownRawTexts",
                   Row{{"status", SQLValue("archived")}, {"priority", SQLValue("urgent")},
                       {"detection", SQLValue("maybe")}, {"deadline_kind", SQLValue("soon")}},
                   [](const TodoItem &item) {
                       EXPECT_EQ(item.status, TodoStatus::open);
                       EXPECT_EQ(item.priority, TodoPriority::medium);
                       EXPECT_EQ(item.detection, TodoDetection::todo);
                       EXPECT_EQ(item.deadlineKind, DeadlineKind::none);
                   }},
        ReaderCase{"IntegerDateAndTextDate",
                   Row{{"deadline_date", SQLValue(qint64(1773000000))}, {"reminder_at", SQLValue("tomorrow")}},
                   [](const TodoItem &item) {
                       ASSERT_TRUE(item.deadlineDate.has_value());
                       EXPECT_EQ(item.deadlineDate->toSecsSinceEpoch(), 1773000000);
                       EXPECT_FALSE(item.reminderAt.has_value());
                   }},
        ReaderCase{"FlagsAndIntegers",
                   Row{{"is_explicit", SQLValue::null()}, {"priority_user_set", SQLValue(qint64(2))},
                       {"user_modified", SQLValue(0.9)}, {"event_is_all_day", SQLValue(qint64(0))},
                       {"board_position", SQLValue(3.7)}},
                   [](const TodoItem &item) {
                       EXPECT_TRUE(item.isExplicit);
                       EXPECT_TRUE(item.priorityUserSet);
                       EXPECT_FALSE(item.userModified); // 0.9 truncates to 0
                       EXPECT_EQ(item.eventIsAllDay, std::optional<bool>(false));
                       EXPECT_EQ(item.boardPosition, std::optional<int>(3));
                   }},
        ReaderCase{"ExplicitZeroAndAllDayNull",
                   Row{{"is_explicit", SQLValue(qint64(0))}, {"event_is_all_day", SQLValue::null()}},
                   [](const TodoItem &item) {
                       EXPECT_FALSE(item.isExplicit);
                       EXPECT_FALSE(item.eventIsAllDay.has_value());
                   }},
        ReaderCase{"UnreadableProjectLink", Row{{"project_link", SQLValue("{not json")}},
                   [](const TodoItem &item) {
                       EXPECT_EQ(item.projectLink, (TodoProjectLink{TodoProjectLink::Kind::unavailable, {}, {}, {}}));
                   }},
        ReaderCase{"TagsAndMailColumns",
                   Row{{"e_tags", SQLValue(QStringLiteral("Admin") + kSeparator + QStringLiteral("Lab"))},
                       {"e_subject", SQLValue("Hello")}, {"e_date", SQLValue(1700000000.5)}},
                   [](const TodoItem &item) {
                       EXPECT_EQ(item.emailTags, (QStringList{QStringLiteral("Admin"), QStringLiteral("Lab")}));
                       EXPECT_EQ(item.emailSubject, QStringLiteral("Hello"));
                       EXPECT_EQ(item.emailDate->toMSecsSinceEpoch(), 1700000000500);
                   }}),
    [](const ::testing::TestParamInfo<ReaderCase> &info) { return info.param.name; });

// ---------------------------------------------------------------------------

class TaskQueriesTest : public TaskStoreTest
{
protected:
    QList<TodoItem> list(TodoListScope scope, bool acceptedOnly = false, const QStringList &hidden = {},
                         const std::optional<TodoProjectLink> &project = std::nullopt)
    {
        return store->todos(scope, hidden, 100, std::nullopt, clock->now(), project, acceptedOnly);
    }
};

TEST_F(TaskQueriesTest, ActiveScopeShowsOpenAndCompletedSinceMidnightInOrder)
{
    addTodo("low", "", "priority_score = 0.2");
    addTodo("high", "", "priority_score = 0.9");
    addTodo("dated", "", QStringLiteral("priority_score = 0.2, deadline_date = %1").arg(secs(local(2026, 3, 12))));
    addTodo("doneToday", "",
            QStringLiteral("status = 'completed', priority_score = 1, completed_at = %1").arg(secs(local(2026, 3, 10, 0, 0, 1))));
    addTodo("doneYesterday", "",
            QStringLiteral("status = 'completed', completed_at = %1").arg(secs(local(2026, 3, 9, 23, 59, 59))));
    addTodo("doneUndated", "", "status = 'completed'");
    addTodo("parked", "", "status = 'backlog'");

    EXPECT_EQ(ids(list(TodoListScope::active)),
              (QStringList{"high", "dated", "low", "doneToday"}));
    EXPECT_EQ(ids(list(TodoListScope::backlog)), QStringList{"parked"});
    EXPECT_EQ(list(TodoListScope::completed).size(), 3);
    EXPECT_EQ(list(TodoListScope::all).size(), 7);
}

TEST_F(TaskQueriesTest, HistoryScopesOrderByLatestActivity)
{
    addTodo("old", "", QStringLiteral("status = 'dismissed', updated_at = %1").arg(secs(local(2026, 3, 1))));
    addTodo("new", "", QStringLiteral("status = 'not_todo', updated_at = %1").arg(secs(local(2026, 3, 9))));
    addTodo("done", "", QStringLiteral("status = 'dismissed', completed_at = %1").arg(secs(local(2026, 3, 5))));
    EXPECT_EQ(ids(list(TodoListScope::dismissed)), (QStringList{"new", "done", "old"}));
}

TEST_F(TaskQueriesTest, AcceptedOnlyDropsOpenUntouchedUnsureSuggestions)
{
    struct Case
    {
        const char *id;
        const char *assignments;
        bool listed;
    };
    const Case cases[] = {
        {"possibleSure", "detection = 'possible', confidence = 0.95", false},
        {"todoUnsure", "detection = 'todo', confidence = 0.59", false},
        {"todoAtBound", "detection = 'todo', confidence = 0.6", true},
        {"edited", "detection = 'possible', confidence = 0.1, user_modified = 1", true},
        {"completed", "detection = 'possible', confidence = 0.1, status = 'completed', completed_at = 1", true},
    };
    for (const Case &c : cases)
        addTodo(c.id, "", c.assignments);
    const QStringList accepted = ids(store->todos(TodoListScope::all, {}, -1, std::nullopt, clock->now(),
                                                  std::nullopt, true));
    const QStringList everything = ids(list(TodoListScope::all));
    for (const Case &c : cases) {
        EXPECT_EQ(accepted.contains(c.id), c.listed) << c.id;
        EXPECT_TRUE(everything.contains(c.id)) << c.id;
    }
}

TEST_F(TaskQueriesTest, BlockedSendersAndHiddenTagsHideTheirTasks)
{
    addEmail("fromBlocked", "Spammer@Example.org");
    addEmail("tagged");
    addEmail("tombstoned");
    addEmail("plain");
    exec("INSERT INTO blocked_senders (address, display_name, created_at) VALUES ('spammer@example.org', '', 0)");
    exec("INSERT INTO email_tags (email_id, tag, source) VALUES ('tagged', 'ADMIN', 'ai'), "
         "('tombstoned', 'Admin', 'removed')");
    addTodo("blocked", "fromBlocked");
    addTodo("hidden", "tagged");
    addTodo("kept", "tombstoned");
    addTodo("plain", "plain");
    addTodo("mine", "");

    EXPECT_EQ(ids(list(TodoListScope::all, false, {"admin"})).size(), 3);
    const QStringList shown = ids(list(TodoListScope::all, false, {"admin"}));
    EXPECT_FALSE(shown.contains("blocked"));
    EXPECT_FALSE(shown.contains("hidden"));
    EXPECT_TRUE(shown.contains("kept"));
    EXPECT_TRUE(shown.contains("mine"));
    EXPECT_EQ(store->activeTodoCount({"admin"}), 3);
    EXPECT_EQ(store->activeTodoCount({}), 4);
    EXPECT_FALSE(store->todo(QStringLiteral("blocked")).has_value());
    ASSERT_TRUE(store->todo(QStringLiteral("hidden")).has_value());
    EXPECT_EQ(store->todo(QStringLiteral("hidden"))->emailTags, QStringList{"ADMIN"});
    EXPECT_TRUE(store->todo(QStringLiteral("kept"))->emailTags.isEmpty());
}

TEST_F(TaskQueriesTest, ProjectConditionSelectsByAllFourLinkFields)
{
    const TodoProjectLink grant{TodoProjectLink::Kind::privateGrant, "G-1", "", ""};
    const TodoProjectLink none{TodoProjectLink::Kind::none, "", "", ""};
    addTodo("inGrant", "", QStringLiteral("project_link = '%1'").arg(grant.encoded()));
    addTodo("otherGrant", "",
            QStringLiteral("project_link = '%1'")
                .arg(TodoProjectLink{TodoProjectLink::Kind::privateGrant, "G-2", "", ""}.encoded()));
    addTodo("explicitNone", "", QStringLiteral("project_link = '%1'").arg(none.encoded()));
    addTodo("nullLink", "");
    addTodo("damaged", "", "project_link = 'not json'");

    EXPECT_EQ(ids(list(TodoListScope::all, false, {}, grant)), QStringList{"inGrant"});
    QStringList withoutProject = ids(list(TodoListScope::all, false, {}, none));
    withoutProject.sort();
    EXPECT_EQ(withoutProject, (QStringList{"explicitNone", "nullLink"}));
}

TEST_F(TaskQueriesTest, TodayListsDueOverdueAndCompletedTodayWithDeadline)
{
    const QString explicitAt = QStringLiteral("deadline_kind = 'explicit', deadline_date = %1");
    addTodo("overdue", "", explicitAt.arg(secs(local(2026, 3, 8, 12))));
    addTodo("tonight", "", explicitAt.arg(secs(local(2026, 3, 10, 23, 30))));
    addTodo("tomorrow", "", explicitAt.arg(secs(local(2026, 3, 11, 0, 0))));
    addTodo("unclear", "", QStringLiteral("deadline_kind = 'unclear', deadline_date = %1").arg(secs(local(2026, 3, 9))));
    addTodo("doneToday", "",
            explicitAt.arg(secs(local(2026, 3, 10, 8))) + ", status = 'completed', completed_at = "
                + secs(local(2026, 3, 10, 9)));
    QStringList today = ids(store->todayTodos({}, clock->now()));
    EXPECT_EQ(today.size(), 3);
    EXPECT_EQ(today.last(), QStringLiteral("doneToday")); // open tasks come first
    today.sort();
    EXPECT_EQ(today, (QStringList{"doneToday", "overdue", "tonight"}));
}

TEST_F(TaskQueriesTest, DueCountsSplitOverdueAndLeaveUnclearDeadlinesOut)
{
    const QString accepted = QStringLiteral("confidence = 0.9, deadline_kind = '%1', deadline_date = %2");
    addTodo("yesterday", "", accepted.arg("explicit", secs(local(2026, 3, 9, 18))));
    addTodo("thisEvening", "", accepted.arg("implied", secs(local(2026, 3, 10, 20))));
    addTodo("unclearToday", "", accepted.arg("unclear", secs(local(2026, 3, 10, 8))));
    addTodo("tomorrow", "", accepted.arg("explicit", secs(local(2026, 3, 11, 9))));
    addTodo("unsure", "", accepted.arg("explicit", secs(local(2026, 3, 10, 8))) + ", detection = 'possible'");

    EXPECT_EQ(store->dueTodoCounts({}), (EmailStore::DueTodoCounts{2, 1}));
    EXPECT_EQ(store->todayTodoCounts({}, std::nullopt, clock->now()), (EmailStore::TodayTodoCounts{2, 1}));
}

TEST_F(TaskQueriesTest, TodayCountsSinceAnalysisStartKeepUserTasks)
{
    const QString due = QStringLiteral("confidence = 0.9, deadline_kind = 'explicit', deadline_date = %1")
                            .arg(secs(local(2026, 3, 10, 18)));
    addEmail("recent", "ann@example.org", QStringLiteral("date_received = %1").arg(secs(local(2026, 3, 9))));
    addEmail("old", "ann@example.org", QStringLiteral("date_received = %1").arg(secs(local(2026, 1, 1))));
    addTodo("fromRecent", "recent", due);
    addTodo("fromOld", "old", due);
    addTodo("fromGoneMail", "deleted-mail", due);
    addTodo("typedIn", "", due + ", created_at = 0");

    EXPECT_EQ(store->todayTodoCounts({}, local(2026, 3, 1), clock->now()).due, 2);
    EXPECT_EQ(store->todayTodoCounts({}, std::nullopt, clock->now()).due, 4);
}

TEST_F(TaskQueriesTest, TasksByIdsFollowTheCallersOrderOnce)
{
    addTodo("A", "");
    addTodo("B", "");
    EXPECT_EQ(ids(store->todosWithIds({"B", "A", "B", "missing"})), (QStringList{"B", "A"}));
    EXPECT_TRUE(store->todosWithIds({}).isEmpty());
}

TEST_F(TaskQueriesTest, ManyIdsAreReadFiveHundredPerStatement)
{
    QStringList many;
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1199) "
         "INSERT INTO todos (id, email_id, summary) SELECT 'task-' || i, '', 'x' FROM n");
    for (int i = 0; i < 1200; ++i)
        many << QStringLiteral("task-%1").arg(i);
    StatementLog log(EmailStoreTestAccess::connection(*store));
    const QList<TodoItem> found = store->todosWithIds(many);
    EXPECT_EQ(found.size(), 1200);
    EXPECT_EQ(found.at(700).id, QStringLiteral("task-700"));
    EXPECT_EQ(log.countContaining("WHERE t.id IN ("), 3);
}

// A task list is read while another connection holds the write lock: the
// read must neither fail nor wait for the busy timeout. The reading store's
// busy handler counts its calls and gives up at once, so any attempt to take
// the lock shows up as a call (and, in production, as a 5 s stall).
TEST_F(TaskQueriesTest, ReadingTasksNeverWaitsForAnotherWriter)
{
    addTodo("settled", "", QStringLiteral("priority_score = 0.5, priority_base_score = 0.5, priority_scored_at = %1")
                               .arg(secs(clock->now())));
    std::unique_ptr<EmailStore> writer = StoreSeeding::openStore(path(QStringLiteral("mail.sqlite")), clock);
    int busyCalls = 0;
    sqlite3_busy_handler(
        EmailStoreTestAccess::connection(*store),
        [](void *calls, int) {
            ++*static_cast<int *>(calls);
            return 0;
        },
        &busyCalls);

    EmailStoreTestAccess::run(*writer, "BEGIN IMMEDIATE");
    EXPECT_EQ(ids(list(TodoListScope::active)), QStringList{"settled"});
    EXPECT_EQ(busyCalls, 0);

    // A task that still needs today's score: the read shows the stored score
    // and leaves the settlement for later.
    EmailStoreTestAccess::run(*writer, "INSERT INTO todos (id, email_id, summary, priority_score) "
                                       "VALUES ('fresh', '', 'x', 0.3)");
    EmailStoreTestAccess::run(*writer, "COMMIT");
    EmailStoreTestAccess::run(*writer, "BEGIN IMMEDIATE");
    const QList<TodoItem> during = list(TodoListScope::active);
    EXPECT_EQ(ids(during), (QStringList{"settled", "fresh"}));
    EXPECT_EQ(busyCalls, 0);
    EXPECT_EQ(value("SELECT priority_scored_at FROM todos WHERE id = 'fresh'"), QStringLiteral("NULL"));

    EmailStoreTestAccess::run(*writer, "COMMIT");
    list(TodoListScope::active);
    EXPECT_EQ(value("SELECT priority_scored_at IS NOT NULL FROM todos WHERE id = 'fresh'"), QStringLiteral("1"));
}

} // namespace
