#pragma once

#include "FakeClock.h"
#include "platform/DelayScheduler.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <vector>

// Delayed calls that run only when the test moves time on: advance() moves
// the FakeClock and runs every call that falls due on the way, in due order,
// including calls scheduled by calls it runs. Main thread only.
class ManualDelayScheduler final : public DelayScheduler
{
public:
    explicit ManualDelayScheduler(std::shared_ptr<FakeClock> clock)
        : m_clock(std::move(clock))
    {
    }

    DelayedCall schedule(std::chrono::milliseconds delay, QObject *context, std::function<void()> action) override
    {
        DelayedCall call = DelayedCall::make();
        m_pending.push_back(Pending{m_elapsed + delay, m_sequence++, QPointer<QObject>(context), call,
                                    std::move(action)});
        return call;
    }

    void advance(std::chrono::milliseconds step)
    {
        const std::chrono::milliseconds target = m_elapsed + step;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == m_pending.end() || next->due > target)
                break;
            Pending due = std::move(*next);
            m_pending.erase(next);
            m_clock->advance(due.due - m_elapsed);
            m_elapsed = due.due;
            if (due.context && !due.call.isCancelled())
                due.action();
        }
        m_clock->advance(target - m_elapsed);
        m_elapsed = target;
    }

    // Calls still waiting (cancelled ones included until their time comes).
    int waitingCount() const
    {
        return static_cast<int>(std::count_if(m_pending.begin(), m_pending.end(),
                                              [](const Pending &p) { return !p.call.isCancelled(); }));
    }

private:
    struct Pending
    {
        std::chrono::milliseconds due;
        quint64 sequence;
        QPointer<QObject> context;
        DelayedCall call;
        std::function<void()> action;
    };

    std::shared_ptr<FakeClock> m_clock;
    std::chrono::milliseconds m_elapsed{0};
    quint64 m_sequence = 0;
    std::vector<Pending> m_pending;
};
