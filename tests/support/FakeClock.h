#pragma once

#include "platform/Clock.h"

#include <mutex>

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
};
