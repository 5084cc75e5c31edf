#include "platform/QuitSignals.h"

#include "EventLoop.h"

#include <QSignalSpy>

#include <atomic>
#include <csignal>

#include <gtest/gtest.h>

namespace {

// Stands in for _exit inside the handler: only records, so the test lives on.
std::atomic<int> quitSignalsTestExitStatus{-1};

void recordQuitSignalsTestExit(int status)
{
    quitSignalsTestExitStatus.store(status);
}

class QuitSignalsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { quitSignalsTestExitStatus.store(-1); }
};

TEST_P(QuitSignalsTest, TheFirstSignalAsksToQuitFromTheEventLoopAndASecondEndsAtOnce)
{
    const int signalNumber = GetParam();
    struct sigaction before{};
    ASSERT_EQ(::sigaction(signalNumber, nullptr, &before), 0);
    {
        QuitSignals quitSignals(&recordQuitSignalsTestExit);
        ASSERT_TRUE(quitSignals.isInstalled());
        QSignalSpy quit(&quitSignals, &QuitSignals::quitRequested);

        ASSERT_EQ(::raise(signalNumber), 0);
        // Nothing happens inside the handler: the request waits for the event loop.
        EXPECT_EQ(quit.count(), 0);
        EXPECT_EQ(quitSignalsTestExitStatus.load(), -1);
        ASSERT_TRUE(processEventsUntil([&] { return quit.count() > 0; }));
        EXPECT_EQ(quit.at(0).at(0).toInt(), signalNumber);

        // The sender insists (the quit is stuck or was refused).
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(quitSignalsTestExitStatus.load(), 128 + SIGTERM);
        processEventsUntil([] { return false; }, 20);
        EXPECT_EQ(quit.count(), 1) << "the quit path is asked for once";
    }
    // Gone: the handler that was there before is back.
    struct sigaction after{};
    ASSERT_EQ(::sigaction(signalNumber, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
