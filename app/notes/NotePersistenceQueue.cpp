#include "notes/NotePersistenceQueue.h"

#include <QtConcurrent/QtConcurrentRun>

NotePersistenceQueue::NotePersistenceQueue()
    : m_worker(std::make_unique<QThreadPool>())
{
    m_worker->setMaxThreadCount(1);
}

NotePersistenceQueue::~NotePersistenceQueue()
{
    m_worker->waitForDone();
}

QFuture<void> NotePersistenceQueue::enqueue(std::function<void()> write)
{
    ++m_mutationRevision;
    m_tail = QtConcurrent::run(m_worker.get(), std::move(write));
    return m_tail;
}

std::optional<QFuture<void>> NotePersistenceQueue::tail() const
{
    if (m_tail.isValid() && !m_tail.isFinished())
        return m_tail;
    return std::nullopt;
}

void NotePersistenceQueue::waitForDone()
{
    m_worker->waitForDone();
}
