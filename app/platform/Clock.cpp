#include "platform/Clock.h"

#include <ctime>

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
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}
