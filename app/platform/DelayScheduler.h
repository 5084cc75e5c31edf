#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// A call waiting for its delay; cancel() keeps it from running. Copies share
// the one waiting call. A default-constructed handle waits for nothing.
class DelayedCall
{
public:
    DelayedCall() = default;

    void cancel() const
    {
        if (m_cancelled)
            m_cancelled->store(true, std::memory_order_relaxed);
    }
    bool isCancelled() const { return !m_cancelled || m_cancelled->load(std::memory_order_relaxed); }
    bool isValid() const { return m_cancelled != nullptr; }

    // For implementations: a fresh handle, and the flag they check before running.
    static DelayedCall make() { return DelayedCall(std::make_shared<std::atomic<bool>>(false)); }
    std::shared_ptr<std::atomic<bool>> flag() const { return m_cancelled; }

private:
    explicit DelayedCall(std::shared_ptr<std::atomic<bool>> cancelled)
        : m_cancelled(std::move(cancelled))
    {
    }

    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Runs work after a pause: debounced reloads, quiet periods before a training
// run. Injected like the Clock, so that tests move time by hand and never
// wait for real.
class DelayScheduler
{
public:
    virtual ~DelayScheduler() = default;

    // Calls `action` on `context`'s thread once `delay` has passed, unless the
    // returned handle was cancelled or `context` destroyed first. A zero delay
    // still runs later, from the event loop, never inside this call.
    virtual DelayedCall schedule(std::chrono::milliseconds delay, QObject *context,
                                 std::function<void()> action) = 0;

    // Timers of the event loop.
    static std::shared_ptr<DelayScheduler> system();
};
