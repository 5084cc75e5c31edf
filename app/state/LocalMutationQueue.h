#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Puts an account's local record writes into one order: each submitted
// operation starts only after the previous one has finished, on the main
// thread, and a failed operation never holds up the ones behind it. Reads
// that must see every earlier write go through perform().
//
// Operations are asynchronous (they return a future, typically of store work
// on a worker). Dropping the queue drops the operations not yet started: the
// state that owns it is gone, so nothing would apply their results.
class LocalMutationQueue : public QObject
{
    Q_OBJECT
public:
    using Operation = std::function<QFuture<void>()>;
    using SuccessHandler = std::function<void()>;
    using FailureHandler = std::function<void(std::exception_ptr)>;

    explicit LocalMutationQueue(QObject *parent = nullptr);
    ~LocalMutationQueue() override;

    // Queues `operation`; exactly one of the handlers runs on the main thread
    // after it finished. Returns at once.
    void enqueue(Operation operation, SuccessHandler onSuccess = {}, FailureHandler onError = {});

    // Queues `operation` and hands its value (or its exception) to the caller
    // once it and everything queued before it have finished.
    template<typename T>
    QFuture<T> perform(std::function<QFuture<T>()> operation);

    // Finishes when nothing is queued or running any more, including work
    // queued while waiting: a backup or account switch that flushes must not
    // miss a write that arrived a moment after it started.
    QFuture<void> flush();

    bool isIdle() const { return !m_running && m_pending.empty(); }

private:
    struct Entry
    {
        Operation operation;
        SuccessHandler onSuccess;
        FailureHandler onError;
    };

    void startNext();
    void finishCurrent();

    std::deque<Entry> m_pending;
    bool m_running = false;
    std::vector<std::shared_ptr<QPromise<void>>> m_flushWaiters;
};

template<typename T>
QFuture<T> LocalMutationQueue::perform(std::function<QFuture<T>()> operation)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> answer = promise->future();
    auto running = std::make_shared<QFuture<T>>();
    enqueue(
        [operation = std::move(operation), running]() -> QFuture<void> {
            *running = operation();
            // Shares the running future's state: finishes, fails or is
            // canceled with it.
            return QFuture<void>(*running);
        },
        [promise, running] {
            if constexpr (std::is_void_v<T>)
                promise->finish();
            else {
                promise->addResult(running->result());
                promise->finish();
            }
        },
        [promise](std::exception_ptr error) {
            promise->setException(error);
            promise->finish();
        });
    return answer;
}
