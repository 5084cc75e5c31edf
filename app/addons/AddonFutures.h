#pragma once

#include "state/StoreTask.h"

#include <QException>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

class EmailStore;

// Small helpers for the add-on operations' chains of futures.
namespace AddonFutures {

// The user-facing description of the failure a finished future carries, or
// none when it finished normally. Worker exceptions arrive wrapped in
// QUnhandledException and are unwrapped first.
template<typename T>
std::optional<QString> failureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const QUnhandledException &wrapped) {
        return StoreTask::describe(wrapped.exception());
    } catch (...) {
        return StoreTask::describe(std::current_exception());
    }
    return std::nullopt;
}

inline QFuture<void> ready()
{
    return QtFuture::makeReadyFuture();
}

template<typename T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// A failed future carrying `error` (thrown again where the result is read).
template<typename T = void, typename Error>
QFuture<T> failed(const Error &error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return future;
}

// Runs `work(EmailStore &)` on a worker thread with `store`; its exception
// fails the future.
template<typename Work>
auto onStore(std::shared_ptr<EmailStore> store, Work work)
{
    return QtConcurrent::run([store = std::move(store), work = std::move(work)]() { return work(*store); });
}

} // namespace AddonFutures
