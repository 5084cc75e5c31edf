#include "classifiers/ClassifierTrainingScheduler.h"

#include <QFutureWatcher>
#include <QTimer>

ClassifierTrainingScheduler::ClassifierTrainingScheduler(std::shared_ptr<DelayScheduler> delays, QObject *parent)
    : QObject(parent)
    , m_delays(std::move(delays))
{
}

void ClassifierTrainingScheduler::schedule(bool manual, std::chrono::milliseconds delay, Operation operation)
{
    ++m_requestedGeneration;
    // A manual request is remembered until a run takes it; an automatic one
    // never clears it.
    if (manual) {
        m_manualRequested = true;
        m_immediateRequested = true;
    }
    if (m_hasTask)
        return;
    m_hasTask = true;
    m_delay = delay;
    m_operation = std::move(operation);
    QTimer::singleShot(0, this, &ClassifierTrainingScheduler::startTask);
}

void ClassifierTrainingScheduler::startTask()
{
    if (m_requestedGeneration == m_completedGeneration) {
        endTask();
        return;
    }
    continueWith(m_requestedGeneration);
}

void ClassifierTrainingScheduler::continueWith(quint64 generation)
{
    if (m_immediateRequested)
        run(generation);
    else
        sleep(generation);
}

void ClassifierTrainingScheduler::sleep(quint64 generation)
{
    m_sleep = m_delays->schedule(m_delay, this, [this, generation] { afterSleep(generation); });
}

void ClassifierTrainingScheduler::afterSleep(quint64 generation)
{
    if (m_requestedGeneration == generation) {
        run(generation);
        return;
    }
    // Requests arrived while sleeping: the quiet period starts again, unless
    // one of them was manual (a manual request does not cut a sleep short, but
    // ends the waiting once that sleep is over).
    generation = m_requestedGeneration;
    if (generation == m_completedGeneration) {
        endTask();
        return;
    }
    continueWith(generation);
}

void ClassifierTrainingScheduler::run(quint64 generation)
{
    const bool manual = m_manualRequested;
    m_manualRequested = false;
    m_immediateRequested = false;
    QFuture<void> running = m_operation ? m_operation(manual) : QFuture<void>();
    const auto finished = [this, generation] {
        m_completedGeneration = generation;
        if (m_requestedGeneration != m_completedGeneration)
            continueWith(m_requestedGeneration);
        else
            endTask();
    };
    if (running.isFinished() || !running.isValid()) {
        finished();
        return;
    }
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, finished] {
        watcher->deleteLater();
        finished();
    });
    watcher->setFuture(running);
}

void ClassifierTrainingScheduler::endTask()
{
    m_hasTask = false;
    m_sleep = DelayedCall();
}
