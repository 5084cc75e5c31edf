#include "TaskStoreFixture.h"

#include "addons/AddonError.h"

#include <gtest/gtest.h>

namespace {

class WorkSessionsTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        store->addonSetEnabled("work-time", true, clock->now());
    }

    void addSession(const QString &id, const QString &day, const QDateTime &start,
                    const std::optional<QDateTime> &end, bool dayEnd = false)
    {
        exec(QStringLiteral("INSERT INTO work_sessions (id, day, started_at, ended_at, is_day_end) "
                            "VALUES ('%1', '%2', %3, %4, %5)")
                 .arg(id, day, secs(start), end ? secs(*end) : QStringLiteral("NULL"), dayEnd ? "1" : "0"));
    }

    static std::optional<AddonError::Kind> addonErrorOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const AddonError &error) {
            return error.kind();
        }
        return std::nullopt;
    }
};

TEST_F(WorkSessionsTest, AStretchRunsUntilItIsEnded)
{
    const QDateTime start = local(2026, 3, 10, 8, 30);
    const WorkSession started = store->startWorkSession("2026-03-10", start);
    EXPECT_EQ(started.id, started.id.toUpper());
    EXPECT_EQ(started.id.size(), 36);
    EXPECT_EQ(store->runningWorkSession(), started);

    const QDateTime end = local(2026, 3, 10, 9, 45);
    store->endWorkSession(started.id, end, true);
    EXPECT_FALSE(store->runningWorkSession());
    const QList<WorkSession> sessions = store->workSessions("2026-03-10");
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.first(), (WorkSession{started.id, "2026-03-10", start, end, std::nullopt, true}));
    EXPECT_EQ(value("SELECT printf('%.3f/%.3f', created_at, updated_at) FROM work_sessions"),
              secs(clock->now()) + "/" + secs(clock->now()));
}

TEST_F(WorkSessionsTest, EveryChangeNeedsTheWorkClockEnabled)
{
    addSession("s", "2026-03-10", local(2026, 3, 10, 8), local(2026, 3, 10, 9));
    store->addonSetEnabled("work-time", false, clock->now());
    const std::function<void()> changes[] = {
        [&] { store->startWorkSession("2026-03-10", clock->now()); },
        [&] { store->endWorkSession("s", clock->now(), false); },
        [&] { store->reopenWorkDay("2026-03-10"); },
        [&] { store->markWorkDayEnded("2026-03-10"); },
        [&] { store->updateWorkSessionStart("s", local(2026, 3, 10, 7)); },
    };
    for (const auto &change : changes)
        EXPECT_EQ(addonErrorOf(change), AddonError::Kind::disabled);
    EXPECT_EQ(rows("SELECT id, started_at = " + secs(local(2026, 3, 10, 8)) + ", is_day_end FROM work_sessions"),
              "s|1|0");
}

TEST_F(WorkSessionsTest, StretchesLeftRunningWhileDisabledReadClosed)
{
    store->addonSetEnabled("work-time", false, local(2026, 3, 10, 9, 30));
    // Rows another version left running: one of yesterday, one of today.
    addSession("yesterday", "2026-03-09", local(2026, 3, 9, 20), std::nullopt);
    addSession("today", "2026-03-10", local(2026, 3, 10, 9), std::nullopt);
    addSession("future", "2026-03-10", local(2026, 3, 10, 9, 45), std::nullopt);

    EXPECT_FALSE(store->runningWorkSession());
    EXPECT_EQ(store->workSessions("2026-03-09").first().endedAt, local(2026, 3, 10)); // the day's midnight
    const QList<WorkSession> today = store->workSessions("2026-03-10");
    ASSERT_EQ(today.size(), 2);
    EXPECT_EQ(today.at(0).endedAt, local(2026, 3, 10, 9, 30)); // when it was switched off
    EXPECT_EQ(today.at(1).endedAt, today.at(1).startedAt);     // never before its start
}

TEST_F(WorkSessionsTest, DayTotalsCountRunningStretchesUpToNow)
{
    const QDateTime now = local(2026, 3, 10, 12);
    addSession("a", "2026-03-10", local(2026, 3, 10, 8), local(2026, 3, 10, 9));
    addSession("running", "2026-03-10", local(2026, 3, 10, 11), std::nullopt);
    addSession("backwards", "2026-03-09", local(2026, 3, 9, 10), local(2026, 3, 9, 9));
    addSession("outside", "2026-03-01", local(2026, 3, 1, 10), local(2026, 3, 1, 11));

    EXPECT_EQ(store->workSessionDayTotals("2026-03-09", "2026-03-10", now),
              (QHash<QString, double>{{"2026-03-10", 7200.0}, {"2026-03-09", 0.0}}));
    EXPECT_TRUE(store->workSessionDayTotals("2026-04-01", "2026-04-30", now).isEmpty());
    EXPECT_EQ(addonErrorOf([&] { store->workSessionDayTotals("2026-03-09", "2026-03-10", QDateTime()); }),
              AddonError::Kind::invalidDate);
}

TEST_F(WorkSessionsTest, EndingTheDayMarksOnlyTheLastEndedStretch)
{
    addSession("none", "2026-03-11", local(2026, 3, 11, 8), std::nullopt);
    store->markWorkDayEnded("2026-03-11");
    EXPECT_EQ(count("work_sessions", "is_day_end = 1"), 0);

    addSession("first", "2026-03-10", local(2026, 3, 10, 7), local(2026, 3, 10, 8));
    addSession("last", "2026-03-10", local(2026, 3, 10, 8, 30), local(2026, 3, 10, 9, 30));
    addSession("middle", "2026-03-10", local(2026, 3, 10, 8, 10), local(2026, 3, 10, 8, 20));
    store->markWorkDayEnded("2026-03-10");
    EXPECT_EQ(rows("SELECT id FROM work_sessions WHERE is_day_end = 1"), "last");

    store->reopenWorkDay("2026-03-10");
    EXPECT_EQ(count("work_sessions", "is_day_end = 1"), 0);
}

TEST_F(WorkSessionsTest, CorrectingAStartKeepsTheFirstOneRecorded)
{
    const QDateTime firstStart = local(2026, 3, 10, 8);
    addSession("running", "2026-03-10", firstStart, std::nullopt);
    store->updateWorkSessionStart("running", local(2026, 3, 10, 11)); // any time, while running
    store->updateWorkSessionStart("running", local(2026, 3, 10, 7, 30));
    const WorkSession corrected = store->workSessions("2026-03-10").first();
    EXPECT_EQ(corrected.startedAt, local(2026, 3, 10, 7, 30));
    EXPECT_EQ(corrected.originalStartedAt, firstStart);

    const QDateTime end = local(2026, 3, 9, 17);
    addSession("ended", "2026-03-09", local(2026, 3, 9, 9), end);
    try {
        store->updateWorkSessionStart("ended", end);
        ADD_FAILURE() << "no error";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::invalidStartTime);
    }
    EXPECT_EQ(store->workSessions("2026-03-09").first().originalStartedAt, std::nullopt);
    store->updateWorkSessionStart("ended", end.addSecs(-1));
    store->updateWorkSessionStart("unknown", end);
    EXPECT_EQ(store->workSessions("2026-03-09").first().startedAt, end.addSecs(-1));
}

class TodayDismissalsAndBriefsTest : public TaskStoreTest
{
protected:
    // An incoming message received at `received` (entering the store then).
    void addMail(const QString &id, const QDateTime &received, const QString &assignments = QString())
    {
        addEmail(id, QStringLiteral("ann@example.org"),
                 QStringLiteral("date_received = %1, ingested_at = %1").arg(secs(received))
                     + (assignments.isEmpty() ? QString() : ", " + assignments));
    }
};

TEST_F(TodayDismissalsAndBriefsTest, DismissalsAreOneRowPerDayAndTask)
{
    store->setTodayTodoDismissed("t1", "2026-03-10", true);
    store->setTodayTodoDismissed("t1", "2026-03-10", true);
    store->setTodayTodoDismissed("t2", "2026-03-10", true);
    store->setTodayTodoDismissed("t1", "2026-03-11", true);
    store->setTodayTodoDismissed("never", "2026-03-10", false);
    store->setTodayTodoDismissed("t2", "2026-03-10", false);
    EXPECT_EQ(store->todayDismissedTodoIDs("2026-03-10"), QSet<QString>{"t1"});
    EXPECT_EQ(count("today_dismissed_todos"), 2);
}

TEST_F(TodayDismissalsAndBriefsTest, BriefsKeepTheirItemsAndReplaceOnTheSameDay)
{
    DailyBrief brief{"2026-03-10", "Three things today", local(2026, 3, 10, 7), 12, 4, 3,
                     {{"t1", "Due today", std::nullopt}, {"t2", "Waiting on you", QStringLiteral("fp")}}, false};
    store->saveDailyBrief(brief);
    EXPECT_EQ(store->dailyBrief("2026-03-10"), brief);

    brief.text = QStringLiteral("Updated");
    brief.items.clear();
    brief.isFallback = true;
    store->saveDailyBrief(brief);
    EXPECT_EQ(store->dailyBrief("2026-03-10"), brief);
    EXPECT_EQ(value("SELECT model_json FROM daily_briefs"), "[]");
    EXPECT_EQ(count("daily_briefs"), 1);
    EXPECT_FALSE(store->dailyBrief("2026-03-11"));
}

TEST_F(TodayDismissalsAndBriefsTest, UnreadableItemsLeaveTheBriefWithoutItems)
{
    exec("INSERT INTO daily_briefs (day, text, generated_at, read_count, model_json, is_fallback) VALUES "
         "('2026-03-05', 'Old', 100, 2.9, '[{\"todoId\": \"t\"}]', 1), "
         "('2026-03-06', 'Broken', 200, 'many', 'not json', 0)");
    const std::optional<DailyBrief> missingReason = store->dailyBrief("2026-03-05");
    ASSERT_TRUE(missingReason);
    EXPECT_TRUE(missingReason->items.isEmpty());
    EXPECT_EQ(missingReason->readCount, 2);
    EXPECT_TRUE(missingReason->isFallback);
    const std::optional<DailyBrief> broken = store->dailyBrief("2026-03-06");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->text, "Broken");
    EXPECT_EQ(broken->readCount, 0);
    EXPECT_TRUE(broken->items.isEmpty());

    EXPECT_EQ(store->latestDailyBrief("2026-03-10")->day, "2026-03-06");
    EXPECT_EQ(store->latestDailyBrief("2026-03-06")->day, "2026-03-05");
    EXPECT_FALSE(store->latestDailyBrief("2026-03-05"));
}

TEST_F(TodayDismissalsAndBriefsTest, ArrivalFiguresLeaveOutSentAndBlockedMail)
{
    const QDateTime since = local(2026, 3, 10, 7);
    const QDateTime until = local(2026, 3, 10, 10);
    const QDateTime inside = local(2026, 3, 10, 8);
    addMail("labelled", inside, "action_label = 'action_required'");
    addMail("tagged-but-no-action", inside, "action_label = 'no_action'");
    addMail("score-at-threshold", inside, "action_score = 0.7");
    addMail("score-below", inside, "action_score = 0.69");
    addMail("analysed", inside, "todo_detection = 'todo'");
    addMail("tagged", inside);
    addMail("tag-removed", inside);
    addMail("plain", inside);
    addMail("at-cut", since);
    addMail("at-end", until);
    addMail("sent", inside, "is_outgoing = 1, action_label = 'action_required'");
    addEmail("blocked", "Spam@Example.org", QStringLiteral("date_received = %1, ingested_at = %1").arg(secs(inside)));
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");
    exec("INSERT INTO email_tags (email_id, tag, source) VALUES ('tagged', 'action required', 'ai'), "
         "('tagged-but-no-action', 'Action Required', 'user'), ('tag-removed', 'Action Required', 'removed')");

    // labelled, score-at-threshold, analysed and tagged ask something of the user.
    EXPECT_EQ(store->briefArrivalStats(since, until), (EmailStore::BriefArrivalStats{9, 4}));
    EXPECT_EQ(store->briefArrivalsSinceCut(since, until), 9);
    EXPECT_EQ(store->briefArrivalStats(until, until.addSecs(3600)), (EmailStore::BriefArrivalStats{1, 0}));

    // The cut counts arrival in the store, the statistics reception.
    exec("UPDATE emails SET ingested_at = " + secs(until.addSecs(60)) + " WHERE item_id = 'plain'");
    EXPECT_EQ(store->briefArrivalsSinceCut(since, until), 8);
    EXPECT_EQ(store->briefArrivalStats(since, until).arrived, 9);
}

} // namespace
