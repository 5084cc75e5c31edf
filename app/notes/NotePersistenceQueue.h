#pragma once

#include <QFuture>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The serial writer of drafts: each queued write runs on a worker after
// every write queued before it, so a later draft never lands before an
// earlier one. Main thread only.
class NotePersistenceQueue
{
public:
    NotePersistenceQueue();
    ~NotePersistenceQueue();
    NotePersistenceQueue(const NotePersistenceQueue &) = delete;
    NotePersistenceQueue &operator=(const NotePersistenceQueue &) = delete;

    // Queues `write` (which must not throw and captures what it needs by
    // value) and raises mutationRevision.
    QFuture<void> enqueue(std::function<void()> write);

    // The write queued last, until it finished.
    std::optional<QFuture<void>> tail() const;
    // Raised by every queued write; a drain that waited for the tail repeats
    // when it changed meanwhile.
    quint64 mutationRevision() const { return m_mutationRevision; }
    // Blocks until every queued write finished (teardown and tests).
    void waitForDone();

private:
    std::unique_ptr<QThreadPool> m_worker;
    QFuture<void> m_tail;
    quint64 m_mutationRevision = 0;
};
