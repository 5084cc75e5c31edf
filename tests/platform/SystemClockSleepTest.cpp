#include "platform/Cancellation.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SystemClockSleep, WaitsItsTimeOnTheContinuousClockAndEndsEarlyWhenCancelled)
{
    const std::shared_ptr<Clock> clock = Clock::system();
    const std::chrono::nanoseconds start = clock->continuousNow();
    clock->sleep(std::chrono::milliseconds(3), nullptr);
    EXPECT_GE(clock->continuousNow() - start, std::chrono::milliseconds(3));

    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(clock->sleep(std::chrono::hours(1), &cancelled), CancellationError);

    // A token fired from another thread ends a long wait within a poll step.
    CancellationToken token;
    std::thread canceller([&] { token.cancel(); });
    const std::chrono::nanoseconds before = clock->continuousNow();
    EXPECT_THROW(clock->sleep(std::chrono::hours(1), &token), CancellationError);
    canceller.join();
    EXPECT_LT(clock->continuousNow() - before, std::chrono::seconds(1));
}

} // namespace
