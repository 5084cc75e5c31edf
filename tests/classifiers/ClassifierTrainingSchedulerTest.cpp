#include "classifiers/ClassifierTrainingScheduler.h"

#include "FakeClock.h"
#include "ManualDelayScheduler.h"

#include <QCoreApplication>
#include <QPromise>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

class ClassifierTrainingSchedulerTest : public ::testing::Test
{
protected:
    struct Run
    {
        std::chrono::milliseconds at; // since the test began
        bool manual;
    };

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> delays = std::make_shared<ManualDelayScheduler>(clock);
    ClassifierTrainingScheduler scheduler{delays};
    const std::chrono::nanoseconds start = clock->continuousNow();
    std::vector<Run> runs;
    // While set, a run stays under way until the test finishes it.
    bool holdRuns = false;
    std::shared_ptr<QPromise<void>> heldRun;

    ClassifierTrainingScheduler::Operation operation()
    {
        return [this](bool manual) {
            runs.push_back({elapsed(), manual});
            if (!holdRuns)
                return QtFuture::makeReadyFuture();
            heldRun = std::make_shared<QPromise<void>>();
            heldRun->start();
            return heldRun->future();
        };
    }

    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock->continuousNow() - start);
    }

    void request(bool manual = false) { scheduler.schedule(manual, 4500ms, operation()); }

    static void deliverEvents()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    void advance(std::chrono::milliseconds step)
    {
        deliverEvents();
        // Step in small increments so that events posted by a run are
        // delivered at the time they belong to.
        for (std::chrono::milliseconds done{0}; done < step; done += 100ms) {
            delays->advance(100ms);
            deliverEvents();
        }
    }

    void finishHeldRun()
    {
        ASSERT_TRUE(heldRun);
        heldRun->finish();
        heldRun.reset();
        deliverEvents();
    }
};

TEST_F(ClassifierTrainingSchedulerTest, ABurstOfAutomaticRequestsGivesOneRunAfterAQuietDelay)
{
    for (int i = 0; i < 10; ++i) {
        request();
        advance(1000ms);
    }
    // The last request came at 9 s.
    advance(20000ms);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].manual);
    EXPECT_GE(runs[0].at, 9000ms + 4500ms);
    EXPECT_LE(runs[0].at, 9000ms + 9000ms);
    EXPECT_EQ(scheduler.requestedGeneration(), scheduler.completedGeneration());
    EXPECT_FALSE(scheduler.hasTask());
}

TEST_F(ClassifierTrainingSchedulerTest, AManualRequestRunsAtOnceWhenIdle)
{
    request(true);
    advance(0ms);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].manual);
    EXPECT_EQ(runs[0].at, 0ms);
}

TEST_F(ClassifierTrainingSchedulerTest, AManualRequestDuringTheDelayTakesEffectWhenTheSleepEnds)
{
    request();
    advance(100ms);
    request(true);
    advance(10000ms);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].manual);
    EXPECT_EQ(runs[0].at, 4500ms) << "the sleep is not cut short";
}

TEST_F(ClassifierTrainingSchedulerTest, RequestsDuringARunGiveExactlyOneMoreRun)
{
    holdRuns = true;
    request(true);
    advance(0ms);
    ASSERT_EQ(runs.size(), 1u);

    request();
    request();
    advance(2000ms);
    EXPECT_EQ(runs.size(), 1u) << "one run at a time";
    finishHeldRun();
    const std::chrono::milliseconds finishedAt = elapsed();

    advance(10000ms);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[1].manual) << "the manual flag reaches one run only";
    EXPECT_EQ(runs[1].at, finishedAt + 4500ms);
    finishHeldRun();
    advance(10000ms);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_FALSE(scheduler.hasTask());
}

} // namespace
