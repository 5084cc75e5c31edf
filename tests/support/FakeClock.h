#pragma once

#include "platform/Cancellation.h"
#include "platform/Clock.h"

#include <functional>
#include <mutex>
#include <vector>

// Where a fake clock starts unless a test says otherwise: 2 March 2026, 09:00 UTC.
inline const QDateTime kFakeClockStart(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// A clock that moves only when a test says so.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = kFakeClockStart)
        : m_now(std::move(start))
    {
    }

    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    std::chrono::nanoseconds continuousNow() const override
    {
        std::lock_guard lock(m_mutex);
        return m_continuous;
    }

    // Never waits: records the wait, runs `onSleep` (which may cancel the
    // token, as another thread would during a real wait) and moves time on
    // unless the token fired.
    void sleep(std::chrono::milliseconds duration, const CancellationToken *cancel) override
    {
        throwIfCancelled(cancel);
        std::function<void(std::chrono::milliseconds)> hook;
        {
            std::lock_guard lock(m_mutex);
            m_sleeps.push_back(duration);
            hook = onSleep;
        }
        if (hook)
            hook(duration);
        throwIfCancelled(cancel);
        advance(duration);
    }

    std::vector<std::chrono::milliseconds> sleeps() const
    {
        std::lock_guard lock(m_mutex);
        return m_sleeps;
    }

    // Set before the clock is shared with other threads.
    std::function<void(std::chrono::milliseconds)> onSleep;

    void advance(std::chrono::milliseconds step)
    {
        std::lock_guard lock(m_mutex);
        m_now = m_now.addMSecs(step.count());
        m_continuous += step;
    }

    void setNow(const QDateTime &now)
    {
        std::lock_guard lock(m_mutex);
        m_now = now.toUTC();
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
    std::chrono::nanoseconds m_continuous{std::chrono::hours(1)};
    std::vector<std::chrono::milliseconds> m_sleeps;
};
