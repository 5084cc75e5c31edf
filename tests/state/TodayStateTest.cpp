#include "state/AppState.h"

#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TodayStateTest : public StateSuitesTest
{
};

TEST_F(TodayStateTest, TheWeeklyRecapSettingRestoresWithItsDefault)
{
    struct Case
    {
        const char *name;
        QByteArray stored;
        bool expected;
    };
    const Case cases[] = {
        {"absent", R"({})", true},
        {"not a truth value", R"({"weeklyRecapEnabled": "no"})", true},
        {"off", R"({"weeklyRecapEnabled": false})", false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(path("account.json"));
        writeSuiteFile(QStringLiteral("account.json"), testCase.stored);
        const auto state = makeState();
        EXPECT_EQ(state->today().weeklyRecapEnabled.get(), testCase.expected);
    }
}

TEST_F(TodayStateTest, EverySetOfTheRecapSettingIsWrittenButOnlyAChangeNotifies)
{
    const auto state = makeState();
    TodayState &today = state->today();
    QSignalSpy changed(today.weeklyRecapEnabled.notifier(), &PropertyNotifier::changed);

    today.weeklyRecapEnabled.set(true);
    EXPECT_EQ(accountSuite().boolean("weeklyRecapEnabled"), true) << "an equal value is stored again";
    EXPECT_EQ(changed.count(), 0);

    today.weeklyRecapEnabled.set(false);
    EXPECT_EQ(accountSuite().boolean("weeklyRecapEnabled"), false);
    today.weeklyRecapEnabled.set(true);
    EXPECT_EQ(accountSuite().boolean("weeklyRecapEnabled"), true);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TodayStateTest, AnEqualBriefAndTheSameSchedulerDoNotNotify)
{
    const auto state = makeState();
    TodayState &today = state->today();
    QSignalSpy briefChanged(today.dailyBrief.notifier(), &PropertyNotifier::changed);
    QSignalSpy schedulerChanged(today.todayTaskScheduler.notifier(), &PropertyNotifier::changed);

    DailyBrief brief;
    brief.day = QStringLiteral("2026-03-02");
    brief.text = QStringLiteral("Two replies are waiting.");
    today.dailyBrief.set(brief);
    today.dailyBrief.set(brief);
    EXPECT_EQ(briefChanged.count(), 1);

    const std::shared_ptr<TodayTaskScheduler> first = today.todayTaskScheduler.get();
    ASSERT_NE(first, nullptr);
    today.todayTaskScheduler.set(first);
    EXPECT_EQ(schedulerChanged.count(), 0) << "the scheduler compares by identity";
    today.todayTaskScheduler.set(std::make_shared<TodayTaskScheduler>());
    EXPECT_EQ(schedulerChanged.count(), 1) << "another scheduler with the same contents is a change";
}

} // namespace
