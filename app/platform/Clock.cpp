#include "platform/Clock.h"

#include "platform/Cancellation.h"

#include <algorithm>
#include <ctime>
#include <thread>

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::chrono::nanoseconds continuousNow() const override
    {
        // CLOCK_BOOTTIME, unlike Qt's monotonic clock, includes suspended time.
        timespec spec{};
        clock_gettime(CLOCK_BOOTTIME, &spec);
        return std::chrono::seconds(spec.tv_sec) + std::chrono::nanoseconds(spec.tv_nsec);
    }

    void sleep(std::chrono::milliseconds duration, const CancellationToken *cancel) override
    {
        // A cancellation token has no wake-up of its own: waking every 10 ms
        // bounds how late a cancelled wait ends.
        constexpr std::chrono::milliseconds step(10);
        const std::chrono::nanoseconds end = continuousNow() + duration;
        for (;;) {
            throwIfCancelled(cancel);
            const std::chrono::nanoseconds left = end - continuousNow();
            if (left <= std::chrono::nanoseconds::zero())
                return;
            std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(left, step));
        }
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}
