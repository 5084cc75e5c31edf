#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>

class CancellationToken;

// The source of time for every component that reads the clock or waits.
// Production code takes a Clock so that tests can move time by hand and never
// sleep for real.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current wall-clock time in UTC.
    virtual QDateTime now() const = 0;

    // A clock that keeps counting while the computer is suspended; only
    // differences between two readings mean anything.
    virtual std::chrono::nanoseconds continuousNow() const = 0;

    // Blocks the calling worker thread for `duration` of continuous time.
    // Throws CancellationError as soon as `cancel` fires (checked at least
    // every 10 ms), also when it had fired before the wait.
    virtual void sleep(std::chrono::milliseconds duration, const CancellationToken *cancel) = 0;

    // The shared clock of the real world.
    static std::shared_ptr<Clock> system();
};
