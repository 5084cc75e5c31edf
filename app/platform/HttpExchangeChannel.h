#pragma once

#include "platform/HttpTransport.h"

#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

class HttpExchange;

// What one exchange on the network thread reports to the caller waiting on
// its own thread: the head, body chunks and the end, in order.
class HttpExchangeChannel
{
public:
    struct Event
    {
        enum class Type { head, chunk, finished };
        Type type = Type::chunk;
        HttpResponse head;
        QByteArray chunk;
        // For finished: why no (complete) answer came, if so.
        std::optional<HttpTransportError::Kind> failure;
        QByteArray certificateFingerprint;
    };

    void push(Event event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_ready.notify_one();
    }

    // The events so far, waiting up to `wait` for the first.
    std::deque<Event> take(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait_for(lock, wait, [this] { return !m_events.empty(); });
        std::deque<Event> taken;
        taken.swap(m_events);
        return taken;
    }

    // Touched on the network thread only.
    QPointer<HttpExchange> exchange;

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Event> m_events;
};
