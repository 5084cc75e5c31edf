#pragma once

#include "platform/HttpTransport.h"

#include <QPointer>

class HttpSession;

// The transport over the network. Its session (a QNetworkAccessManager with
// its kept-alive connections) lives on the network thread; the calling
// thread hands each request over and waits for what the exchange reports,
// looking at its cancellation token all the while.
class NetworkHttpTransport final : public HttpTransport
{
public:
    NetworkHttpTransport();
    ~NetworkHttpTransport() override;

    NetworkHttpTransport(const NetworkHttpTransport &) = delete;
    NetworkHttpTransport &operator=(const NetworkHttpTransport &) = delete;

    HttpResponse send(const HttpRequest &request, const CancellationToken *cancel = nullptr) override;
    HttpResponse exchange(const HttpRequest &request, const HttpStreamHandlers &handlers,
                          const CancellationToken *cancel = nullptr) override;

private:
    // Lives on the network thread; null once the thread stopped.
    QPointer<HttpSession> m_session;
};
