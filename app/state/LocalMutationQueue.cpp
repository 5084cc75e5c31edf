#include "state/LocalMutationQueue.h"

#include <QFutureWatcher>
#include <QTimer>

namespace {

struct OperationCanceled : std::exception
{
    const char *what() const noexcept override { return "The queued operation was canceled."; }
};

} // namespace

LocalMutationQueue::LocalMutationQueue(QObject *parent)
    : QObject(parent)
{
}

LocalMutationQueue::~LocalMutationQueue()
{
    for (const auto &waiter : m_flushWaiters)
        waiter->finish();
}

void LocalMutationQueue::enqueue(Operation operation, SuccessHandler onSuccess, FailureHandler onError)
{
    m_pending.push_back({std::move(operation), std::move(onSuccess), std::move(onError)});
    // Started from the event loop, never inside the caller: an operation
    // never runs before enqueue returns, as with a freshly started task.
    if (!m_running && m_pending.size() == 1)
        QTimer::singleShot(0, this, &LocalMutationQueue::startNext);
}

QFuture<void> LocalMutationQueue::flush()
{
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    QFuture<void> future = waiter->future();
    if (isIdle())
        waiter->finish();
    else
        m_flushWaiters.push_back(std::move(waiter));
    return future;
}

void LocalMutationQueue::startNext()
{
    if (m_running)
        return;
    if (m_pending.empty()) {
        auto waiters = std::exchange(m_flushWaiters, {});
        for (const auto &waiter : waiters)
            waiter->finish();
        return;
    }
    m_running = true;
    Entry entry = std::move(m_pending.front());
    m_pending.pop_front();

    auto report = [this, onSuccess = entry.onSuccess, onError = entry.onError](std::exception_ptr error) {
        if (error) {
            if (onError)
                onError(error);
        } else if (onSuccess) {
            onSuccess();
        }
        finishCurrent();
    };

    QFuture<void> running;
    try {
        running = entry.operation();
    } catch (...) {
        report(std::current_exception());
        return;
    }

    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, running, report]() mutable {
        watcher->deleteLater();
        std::exception_ptr error;
        if (running.isCanceled()) {
            // A canceled future may still carry the exception that ended it.
            try {
                running.waitForFinished();
                error = std::make_exception_ptr(OperationCanceled{});
            } catch (...) {
                error = std::current_exception();
            }
        } else {
            try {
                running.waitForFinished();
            } catch (...) {
                error = std::current_exception();
            }
        }
        report(error);
    });
    watcher->setFuture(running);
}

void LocalMutationQueue::finishCurrent()
{
    m_running = false;
    startNext();
}
