#include "platform/DelayScheduler.h"

#include <QTimer>

namespace {

class EventLoopDelayScheduler final : public DelayScheduler
{
public:
    DelayedCall schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> action) override
    {
        DelayedCall call = DelayedCall::make();
        // A precise timer: the delays here are short quiet periods, and the
        // default coarse timer may fire up to 5 % early.
        QTimer::singleShot(delay, Qt::PreciseTimer, context,
                           [flag = call.flag(), action = std::move(action)] {
                               if (!flag->load(std::memory_order_relaxed))
                                   action();
                           });
        return call;
    }
};

} // namespace

std::shared_ptr<DelayScheduler> DelayScheduler::system()
{
    static const auto scheduler = std::make_shared<EventLoopDelayScheduler>();
    return scheduler;
}
