#pragma once

#include <atomic>
#include <exception>

// An explicit cancellation request for work running on a worker thread: the
// caller keeps the token and calls cancel(); the work polls isCancelled() at
// its safe points and then throws CancellationError.
class CancellationToken
{
public:
    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

// Work stopped because its token was cancelled; not a failure to show.
class CancellationError : public std::exception
{
public:
    const char *what() const noexcept override { return "The operation was cancelled."; }
};

// Throws CancellationError when `token` is given and cancelled.
inline void throwIfCancelled(const CancellationToken *token)
{
    if (token && token->isCancelled())
        throw CancellationError();
}
