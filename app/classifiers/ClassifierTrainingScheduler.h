#pragma once

#include "platform/DelayScheduler.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Turns any number of requests to retrain one classifier into as few runs as
// possible: one run at a time, each after a quiet delay in which no further
// request arrived, or at once for a manual request. Main thread only.
//
// Generations: every request raises `requestedGeneration`; a finished run
// sets `completedGeneration` to the value it started for. Work is pending
// exactly while the two differ, so requests that arrive during a run give
// one more run after it.
class ClassifierTrainingScheduler : public QObject
{
    Q_OBJECT
public:
    // One training run; `manual` tells whether any request it serves was
    // manual. Runs on the main thread; its future finishes when the run has.
    using Operation = std::function<QFuture<void>(bool manual)>;

    explicit ClassifierTrainingScheduler(std::shared_ptr<DelayScheduler> delays, QObject *parent = nullptr);

    // Records a request and returns at once. When no task is running one
    // starts (from the event loop); otherwise the running task serves the
    // request. The operation of the request that started the task is used
    // for the task's whole life.
    void schedule(bool manual, std::chrono::milliseconds delay, Operation operation);

    quint64 requestedGeneration() const { return m_requestedGeneration; }
    quint64 completedGeneration() const { return m_completedGeneration; }
    bool hasTask() const { return m_hasTask; }

private:
    void startTask();
    void continueWith(quint64 generation);
    void sleep(quint64 generation);
    void afterSleep(quint64 generation);
    void run(quint64 generation);
    void endTask();

    std::shared_ptr<DelayScheduler> m_delays;
    quint64 m_requestedGeneration = 0;
    quint64 m_completedGeneration = 0;
    bool m_hasTask = false;
    bool m_manualRequested = false;
    bool m_immediateRequested = false;
    std::chrono::milliseconds m_delay{0};
    Operation m_operation;
    DelayedCall m_sleep;
};
