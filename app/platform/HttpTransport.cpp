#include "platform/HttpTransport.h"

#include "platform/Cancellation.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <QAuthenticator>

namespace {

// No request of a mail or sign-in client keeps cookies.
class NoCookies final : public QNetworkCookieJar
{
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

QString describe(HttpTransportError::Kind kind)
{
    switch (kind) {
    case HttpTransportError::Kind::connection:
        return QStringLiteral("The server could not be reached.");
    case HttpTransportError::Kind::timeout:
        return QStringLiteral("The server did not answer in time.");
    case HttpTransportError::Kind::untrustedCertificate:
        return QStringLiteral("The server's certificate is not trusted.");
    case HttpTransportError::Kind::cancelled:
        return QStringLiteral("The request was cancelled.");
    }
    return QString();
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Whole exchange, redirects included, is bounded by this much.
constexpr int kResourceTimeoutMs = 180000;
// How often a running request looks at its cancellation token.
constexpr int kCancellationPollMs = 50;

class NetworkHttpTransport final : public HttpTransport
{
public:
    HttpResponse send(const HttpRequest &request, const CancellationToken *cancel) override
    {
        throwIfCancelledAs(cancel, request.url.host());

        QNetworkAccessManager manager;
        manager.setCookieJar(new NoCookies);
        manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager.setAutoDeleteReplies(false);
        if (isLoopback(request.url))
            manager.setProxy(QNetworkProxy::NoProxy);

        QNetworkRequest networkRequest(request.url);
        networkRequest.setTransferTimeout(request.transferTimeoutMs);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const HttpHeader &header : request.headers)
            networkRequest.setRawHeader(header.name, header.value);

        bool offeredCredentials = false;
        QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                         [&](QNetworkReply *, QAuthenticator *authenticator) {
                             // Offered once: a second challenge means they were refused.
                             if (!request.challengeCredentials || offeredCredentials)
                                 return;
                             offeredCredentials = true;
                             authenticator->setUser(request.challengeCredentials->first);
                             authenticator->setPassword(request.challengeCredentials->second);
                         });

        std::unique_ptr<QNetworkReply> reply(
            manager.sendCustomRequest(networkRequest, request.method, request.body));

        QByteArray refusedFingerprint;
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [&](const QList<QSslError> &errors) {
            const QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
            const QByteArray fingerprint = leaf.isNull() ? QByteArray() : leaf.digest(QCryptographicHash::Sha256).toHex();
            if (!fingerprint.isEmpty() && request.acceptUntrustedCertificate
                && request.acceptUntrustedCertificate(fingerprint)) {
                reply->ignoreSslErrors(errors);
                return;
            }
            // Not ignoring ends the handshake: nothing of the request is sent.
            refusedFingerprint = fingerprint.isEmpty() ? QByteArray("unknown") : fingerprint;
        });

        enum class AbortReason { none, timeout, cancelled };
        AbortReason aborted = AbortReason::none;
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer resourceTimer;
        resourceTimer.setSingleShot(true);
        QObject::connect(&resourceTimer, &QTimer::timeout, &loop, [&] {
            aborted = AbortReason::timeout;
            reply->abort();
        });
        resourceTimer.start(kResourceTimeoutMs);
        QTimer cancelPoll;
        if (cancel) {
            QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
                if (cancel->isCancelled() && aborted == AbortReason::none) {
                    aborted = AbortReason::cancelled;
                    reply->abort();
                }
            });
            cancelPoll.start(kCancellationPollMs);
        }
        if (!reply->isFinished())
            loop.exec();

        const QString host = request.url.host();
        if (aborted == AbortReason::cancelled)
            throw HttpTransportError(HttpTransportError::Kind::cancelled, host);
        if (aborted == AbortReason::timeout)
            throw HttpTransportError(HttpTransportError::Kind::timeout, host);
        if (!refusedFingerprint.isEmpty())
            throw HttpTransportError(HttpTransportError::Kind::untrustedCertificate, host,
                                     refusedFingerprint == "unknown" ? QByteArray() : refusedFingerprint);

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            const auto kind = reply->error() == QNetworkReply::TimeoutError ? HttpTransportError::Kind::timeout
                                                                             : HttpTransportError::Kind::connection;
            throw HttpTransportError(kind, host);
        }
        HttpResponse response;
        response.status = status.toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append(HttpHeader{pair.first, pair.second});
        response.body = reply->readAll();
        return response;
    }

private:
    static void throwIfCancelledAs(const CancellationToken *cancel, const QString &host)
    {
        if (cancel && cancel->isCancelled())
            throw HttpTransportError(HttpTransportError::Kind::cancelled, host);
    }
};

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const HttpHeader &entry : headers) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return QByteArray();
}

HttpTransportError::HttpTransportError(Kind kind, QString host, QByteArray certificateFingerprint)
    : std::runtime_error(describe(kind).toStdString())
    , m_kind(kind)
    , m_host(std::move(host))
    , m_fingerprint(std::move(certificateFingerprint))
{
}

std::shared_ptr<HttpTransport> HttpTransport::network()
{
    static const auto transport = std::make_shared<NetworkHttpTransport>();
    return transport;
}
