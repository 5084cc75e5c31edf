#include "TaskStoreFixture.h"

#include "domain/JsonDecoding.h"

#include <gtest/gtest.h>

namespace {

class TodaySchedulesTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        addTodo("t", "", "updated_at = 7");
    }

    TodayPendingTaskSchedule block(const QString &eventId, const QString &title = QStringLiteral("Focus"),
                                   bool allDay = false)
    {
        return {QStringLiteral("t"), eventId, title, local(2026, 3, 10, 14), local(2026, 3, 10, 15), allDay};
    }

    static bool isTaskChanged(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const TodayTaskSchedulingError &error) {
            return error.kind() == TodayTaskSchedulingError::Kind::taskChanged;
        }
        return false;
    }
};

TEST_F(TodaySchedulesTest, SavingKeepsOneBlockPerTaskAndMarksTheTaskAsTheUsers)
{
    store->savePendingTodayTaskSchedule(block("e1"));
    EXPECT_EQ(rows("SELECT user_modified, updated_at FROM todos"), "1|7.0");
    EXPECT_EQ(store->pendingTodayTaskSchedule(QStringLiteral("t")), block("e1"));

    store->savePendingTodayTaskSchedule(block("e1", "Writing"));
    EXPECT_EQ(count("today_pending_task_schedules"), 1);
    EXPECT_EQ(store->pendingTodayTaskSchedules(), QList<TodayPendingTaskSchedule>{block("e1", "Writing")});

    EXPECT_TRUE(isTaskChanged([&] { store->savePendingTodayTaskSchedule(block("e2")); }));
    EXPECT_EQ(store->pendingTodayTaskSchedule(QStringLiteral("t")), block("e1", "Writing"));
    EXPECT_FALSE(store->pendingTodayTaskSchedule(QStringLiteral("other")).has_value());
}

TEST_F(TodaySchedulesTest, ThePayloadIsTheBlocksJsonWithDatesSince2001)
{
    store->savePendingTodayTaskSchedule(block("e1", "Focus", true));
    const QJsonObject payload = Json::parseObject(value("SELECT payload FROM today_pending_task_schedules").toUtf8());
    EXPECT_EQ(payload.keys(), (QStringList{"end", "eventID", "isAllDay", "start", "title", "todoID"}));
    EXPECT_EQ(payload.value("start").toDouble(), Json::secondsSince2001(local(2026, 3, 10, 14)));
    EXPECT_EQ(payload.value("isAllDay"), QJsonValue(true));
    EXPECT_FALSE(value("SELECT payload FROM today_pending_task_schedules").contains(' '));

    store->finishPendingTodayTaskSchedule(block("e1", "Focus", true));
    EXPECT_EQ(rows("SELECT event_id, event_title, event_is_all_day, event_start = " + secs(local(2026, 3, 10, 14))
                   + ", updated_at = " + secs(clock->now()) + " FROM todos"),
              "e1|Focus|1|1|1");
    EXPECT_EQ(count("today_pending_task_schedules"), 0);
}

TEST_F(TodaySchedulesTest, FinishingLinksOnlyAnOpenUnlinkedTask)
{
    // No pending row: an open, unlinked task is linked all the same.
    store->finishPendingTodayTaskSchedule(block("e1"));
    EXPECT_EQ(value("SELECT event_id FROM todos"), QStringLiteral("e1"));

    // Already linked to the block's event: only the pending row goes.
    store->savePendingTodayTaskSchedule(block("e1"));
    exec("UPDATE todos SET event_title = 'kept', updated_at = 9");
    store->finishPendingTodayTaskSchedule(block("e1"));
    EXPECT_EQ(rows("SELECT event_title, updated_at FROM todos"), "kept|9.0");
    EXPECT_EQ(count("today_pending_task_schedules"), 0);

    struct Case
    {
        const char *name;
        const char *task;
    };
    const Case refused[] = {
        {"Completed", "status = 'completed', event_id = NULL"},
        {"Parked", "status = 'backlog', event_id = NULL"},
        {"LinkedElsewhere", "status = 'open', event_id = 'e9'"},
    };
    for (const Case &c : refused) {
        exec(QStringLiteral("UPDATE todos SET status = 'open', event_id = NULL"));
        store->savePendingTodayTaskSchedule(block("e2"));
        exec(QStringLiteral("UPDATE todos SET %1").arg(c.task));
        EXPECT_TRUE(isTaskChanged([&] { store->finishPendingTodayTaskSchedule(block("e2")); })) << c.name;
        EXPECT_EQ(count("today_pending_task_schedules"), 1) << c.name;
        exec("DELETE FROM today_pending_task_schedules");
    }

    exec("UPDATE todos SET status = 'open', event_id = NULL");
    store->savePendingTodayTaskSchedule(block("e2"));
    EXPECT_TRUE(isTaskChanged([&] { store->finishPendingTodayTaskSchedule(block("e3")); }));
    exec("DELETE FROM todos");
    EXPECT_TRUE(isTaskChanged([&] { store->finishPendingTodayTaskSchedule(block("e2")); }));
    EXPECT_EQ(count("today_pending_task_schedules"), 1);
}

TEST_F(TodaySchedulesTest, UnreadableRowsFailTheReadAsAWhole)
{
    store->savePendingTodayTaskSchedule(block("e1"));
    const QString good = value("SELECT payload FROM today_pending_task_schedules");
    exec(QStringLiteral("INSERT INTO today_pending_task_schedules VALUES ('u', 'e1', '%1')").arg(good));
    EXPECT_EQ(storeErrorOf([&] { store->pendingTodayTaskSchedules(); }),
              "The saved calendar block does not match its task.");

    exec("UPDATE today_pending_task_schedules SET payload = x'7B7D' WHERE todo_id = 'u'");
    EXPECT_EQ(storeErrorOf([&] { store->pendingTodayTaskSchedule(QStringLiteral("u")); }),
              "The saved calendar block could not be read.");

    exec("UPDATE today_pending_task_schedules SET payload = '{\"todoID\":\"u\"}' WHERE todo_id = 'u'");
    EXPECT_THROW(store->pendingTodayTaskSchedule(QStringLiteral("u")), DecodingError);

    TodayPendingTaskSchedule invalid = block("e5");
    invalid.start = QDateTime();
    EXPECT_EQ(storeErrorOf([&] { store->savePendingTodayTaskSchedule(invalid); }),
              "The calendar block could not be saved.");
}

} // namespace
