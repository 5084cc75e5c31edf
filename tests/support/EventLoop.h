#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>

// Delivers queued events until `done` holds, without waiting for real time:
// gives up after `rounds` passes with nothing left to make progress.
inline bool processEventsUntil(const std::function<bool()> &done, int rounds = 1000)
{
    for (int round = 0; round < rounds; ++round) {
        if (done())
            return true;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return done();
}
