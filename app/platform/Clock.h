#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>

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

    // The shared clock of the real world.
    static std::shared_ptr<Clock> system();
};
