#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

struct UserScoreCase
{
    const char *name;
    TodoPriority priority;
    std::optional<int> deadlineInDays; // from the default now, at 12:00
    double expected;
};

class UserPriorityScoreTest : public ::testing::TestWithParam<UserScoreCase>
{
};

TEST_P(UserPriorityScoreTest, AddsTheDeadlineTermUnderTheCap)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0), Qt::LocalTime);
    std::optional<QDateTime> deadline;
    if (GetParam().deadlineInDays)
        deadline = QDateTime(QDate(2026, 3, 10).addDays(*GetParam().deadlineInDays), QTime(12, 0), Qt::LocalTime);
    EXPECT_DOUBLE_EQ(EmailStore::userPriorityScore(GetParam().priority, deadline, now), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserPriorityScoreTest,
    ::testing::Values(UserScoreCase{"HighDueTomorrow", TodoPriority::high, 1, 0.95},
                      UserScoreCase{"HighDueToday", TodoPriority::high, 0, 0.95},
                      UserScoreCase{"MediumOverdueIsCapped", TodoPriority::medium, -1, 0.59},
                      UserScoreCase{"LowInThreeDays", TodoPriority::low, 3, 0.2},
                      UserScoreCase{"MediumInTwoWeeks", TodoPriority::medium, 14, 0.41},
                      UserScoreCase{"LowWithoutDeadline", TodoPriority::low, std::nullopt, 0.1},
                      UserScoreCase{"HighOverdue", TodoPriority::high, -3, 0.99},
                      UserScoreCase{"LowInAWeek", TodoPriority::low, 7, 0.15}),
    [](const ::testing::TestParamInfo<UserScoreCase> &info) { return info.param.name; });

struct SummaryKeyCase
{
    const char *text;
    const char *key;
};

TEST(TaskSummaryKeyTest, FoldsCaseAccentsAndSeparators)
{
    const SummaryKeyCase cases[] = {
        {"Send the Report!", "send the report"},
        {"  send -- the_report  ", "send the report"},
        {"Résumé prüfen", "resume prufen"},
        {"Q3 budget: 2026", "q3 budget 2026"},
        {"...", ""},
    };
    for (const SummaryKeyCase &c : cases)
        EXPECT_EQ(EmailStore::taskSummaryKey(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
}

struct MatchCase
{
    const char *name;
    const char *proposal;
    const char *summary;
    const char *modelJSON;
    bool matches;
};

TEST(MatchesTaskTest, ComparesSummaryKeysAndGenericReminderReplies)
{
    const MatchCase cases[] = {
        {"SameKey", "Send the report.", "send THE report", "", true},
        {"ModelSummary", "Book a room", "Edited by the user", R"({"summary":"book a ROOM"})", true},
        {"ModelJsonNotObject", "Book a room", "Edited", R"(["book a room"])", false},
        {"ModelJsonBroken", "Book a room", "Edited", "{summary", false},
        {"GenericReplyToReplyTask", "Reply to the reminder", "Respond to Anna about the visit", "", true},
        {"GenericReplyToOtherTask", "Reply to reminder", "Send the visit plan", "", false},
        {"LongerReplyIsNotGeneric", "Reply to the reminder about fees", "Reply to Anna", "", false},
        {"Different", "Order reagents", "Send the report", "", false},
    };
    for (const MatchCase &c : cases) {
        EmailStore::NewTodo finding;
        finding.summary = QString::fromUtf8(c.proposal);
        const EmailStore::Row row{{"summary", SQLValue(c.summary)}, {"model_json", SQLValue(c.modelJSON)}};
        EXPECT_EQ(EmailStore::matchesTask(finding, row), c.matches) << c.name;
    }
}

// ---------------------------------------------------------------------------

class TaskPriorityRefreshTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        yesterday = local(2026, 3, 9, 9);
    }

    // A task last settled yesterday morning.
    void addSettled(const QString &id, const QString &assignments)
    {
        addTodo(id, "", QStringLiteral("priority_scored_at = %1, %2").arg(secs(yesterday), assignments));
    }

    std::string scoreOf(const QString &id)
    {
        return rows(QStringLiteral("SELECT round(priority_score, 4), priority, round(priority_base_score, 4) "
                                   "FROM todos WHERE id = ?"),
                    {id});
    }

    QDateTime yesterday;
};

TEST_F(TaskPriorityRefreshTest, FirstReadOfTheDayRescoresOnlyTasksWhoseDeadlineBucketChanged)
{
    // Due in 3 days: 4 days away yesterday (term 0.15), 0.25 now.
    addSettled("soon", QStringLiteral("deadline_kind = 'explicit', deadline_date = %1, priority_score = 0.55, "
                                      "priority_base_score = 0.4, priority = 'medium'")
                           .arg(secs(local(2026, 3, 13, 12))));
    // Due in 20 days: 0.05 both times, score kept even though it is odd.
    addSettled("far", QStringLiteral("deadline_kind = 'implied', deadline_date = %1, priority_score = 0.77, "
                                     "priority_base_score = 0.1, priority = 'high'")
                          .arg(secs(local(2026, 3, 30, 12))));
    // The user chose low; due today yesterday (0.35), overdue now (0.4).
    addSettled("userLow", QStringLiteral("deadline_kind = 'explicit', deadline_date = %1, priority_score = 0.25, "
                                         "priority_base_score = 0.0, priority = 'low', priority_user_set = 1")
                              .arg(secs(local(2026, 3, 9, 18))));
    addTodo("completed", "", "status = 'completed', priority_score = 0.3");

    EXPECT_TRUE(store->refreshTodoPriorities(clock->now(), false));
    EXPECT_EQ(scoreOf("soon"), "0.65|high|0.4");
    EXPECT_EQ(scoreOf("far"), "0.77|high|0.1");
    EXPECT_EQ(scoreOf("userLow"), "0.29|low|0.0");
    EXPECT_EQ(count("todos", QStringLiteral("priority_scored_at = %1").arg(secs(clock->now()))), 3);
    EXPECT_EQ(rows("SELECT priority_score, priority_base_score, priority_scored_at FROM todos WHERE id = 'completed'"),
              "0.3|NULL|NULL");

    // Settled for the day: a second read selects nothing.
    EXPECT_FALSE(store->refreshTodoPriorities(clock->now().addSecs(3600), false));
    // A time-zone change forces every open and backlog task.
    EXPECT_TRUE(store->refreshTodoPriorities(clock->now().addSecs(3600), true));
}

TEST_F(TaskPriorityRefreshTest, ScoresAreClampedAndLabelledAtTheThresholds)
{
    struct Case
    {
        const char *id;
        double base;
        int deadlineDay; // of March 2026, at noon
        const char *expected;
    };
    // Last settled on 2 March, when every deadline below was 8 or more days
    // away (term 0.05); now the terms are 0.4 (9th), 0.35 (11th), 0.15 (15th).
    const Case cases[] = {
        {"overflow", 0.8, 9, "1.0|high"},
        {"negative", -0.9, 9, "0.0|low"},
        {"exactlyHigh", 0.25, 11, "0.6|high"},
        {"justBelowHigh", 0.24, 11, "0.59|medium"},
        {"exactlyMedium", 0.15, 15, "0.3|medium"},
    };
    for (const Case &c : cases) {
        addTodo(c.id, "", QStringLiteral("deadline_kind = 'explicit', deadline_date = %1, priority_base_score = %2, "
                                         "priority_scored_at = %3")
                              .arg(secs(local(2026, 3, c.deadlineDay, 12)))
                              .arg(c.base)
                              .arg(secs(local(2026, 3, 2, 9))));
    }
    store->refreshTodoPriorities(clock->now(), false);
    for (const Case &c : cases) {
        EXPECT_EQ(rows("SELECT round(priority_score, 4), priority FROM todos WHERE id = ?", {c.id}), c.expected)
            << c.id;
    }
}

TEST_F(TaskPriorityRefreshTest, MissingBaseIsDerivedFromTheScoreAtTheTimeItWasSet)
{
    // Created four days before its deadline (term 0.15), score 0.55: base 0.4.
    addTodo("derived", "", QStringLiteral("deadline_kind = 'explicit', deadline_date = %1, priority_score = 0.55, "
                                          "created_at = %2")
                               .arg(secs(local(2026, 3, 12, 12)), secs(local(2026, 3, 8, 9))));
    EXPECT_TRUE(store->refreshTodoPriorities(clock->now(), false));
    // Now two days away: term 0.25.
    EXPECT_EQ(scoreOf("derived"), "0.65|high|0.4");
}

} // namespace
