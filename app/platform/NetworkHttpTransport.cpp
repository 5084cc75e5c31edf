#include "platform/NetworkHttpTransport.h"

#include "platform/Cancellation.h"
#include "platform/HttpExchange.h"
#include "platform/HttpExchangeChannel.h"
#include "platform/HttpNetworkThread.h"
#include "platform/HttpSession.h"

#include <QThread>

namespace {

// How long the waiting caller sleeps before it looks at its token again.
constexpr std::chrono::milliseconds kHttpCancellationPoll{10};

void stopExchangeOnNetworkThread(const std::shared_ptr<HttpExchangeChannel> &channel, HttpExchange::StopReason reason)
{
    HttpNetworkThread::post([channel, reason] {
        if (channel->exchange)
            channel->exchange->stop(reason);
    });
}

} // namespace

NetworkHttpTransport::NetworkHttpTransport()
{
    auto *session = new HttpSession;
    session->moveToThread(HttpNetworkThread::thread());
    m_session = session;
    HttpNetworkThread::adopt(session);
}

NetworkHttpTransport::~NetworkHttpTransport()
{
    // Gone already when the network thread stopped first.
    HttpNetworkThread::post([session = m_session] { delete session.data(); });
}

HttpResponse NetworkHttpTransport::send(const HttpRequest &request, const CancellationToken *cancel)
{
    QByteArray body;
    HttpStreamHandlers handlers;
    handlers.onChunk = [&body](const QByteArray &chunk) { body.append(chunk); };
    HttpResponse response = exchange(request, handlers, cancel);
    if (response.isSuccess())
        response.body = std::move(body);
    return response;
}

HttpResponse NetworkHttpTransport::exchange(const HttpRequest &request, const HttpStreamHandlers &handlers,
                                            const CancellationToken *cancel)
{
    Q_ASSERT_X(QThread::currentThread() != HttpNetworkThread::thread(), "NetworkHttpTransport",
               "called on the network thread, which it would wait for");
    const QString host = request.url.host();
    if (cancel && cancel->isCancelled())
        throw HttpTransportError(HttpTransportError::Kind::cancelled, host);

    auto channel = std::make_shared<HttpExchangeChannel>();
    const bool handedOver = HttpNetworkThread::post([session = m_session, request, channel] {
        if (session) {
            session->start(request, channel);
        } else {
            HttpExchangeChannel::Event end;
            end.type = HttpExchangeChannel::Event::Type::finished;
            end.failure = HttpTransportError::Kind::connection;
            channel->push(std::move(end));
        }
    });
    if (!handedOver)
        throw HttpTransportError(HttpTransportError::Kind::connection, host);

    HttpResponse response;
    std::exception_ptr handlerFailure;
    bool stopping = false;
    auto stopForHandler = [&] {
        handlerFailure = std::current_exception();
        stopExchangeOnNetworkThread(channel, HttpExchange::StopReason::caller);
        stopping = true;
    };
    for (;;) {
        for (HttpExchangeChannel::Event &event : channel->take(kHttpCancellationPoll)) {
            switch (event.type) {
            case HttpExchangeChannel::Event::Type::head:
                response = std::move(event.head);
                if (handlers.onHead && !handlerFailure) {
                    try {
                        handlers.onHead(response);
                    } catch (...) {
                        stopForHandler();
                    }
                }
                break;
            case HttpExchangeChannel::Event::Type::chunk:
                if (handlerFailure)
                    break;
                if (!response.isSuccess()) {
                    response.body.append(event.chunk);
                } else if (handlers.onChunk) {
                    try {
                        handlers.onChunk(event.chunk);
                    } catch (...) {
                        stopForHandler();
                    }
                }
                break;
            case HttpExchangeChannel::Event::Type::finished:
                if (handlerFailure)
                    std::rethrow_exception(handlerFailure);
                if (event.failure)
                    throw HttpTransportError(*event.failure, host, event.certificateFingerprint);
                return response;
            }
        }
        if (!stopping && cancel && cancel->isCancelled()) {
            stopExchangeOnNetworkThread(channel, HttpExchange::StopReason::cancelled);
            stopping = true;
        }
    }
}
