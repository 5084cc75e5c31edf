#include "platform/HttpSession.h"

#include "platform/HttpExchange.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>

namespace {

// No request of a mail, sign-in or model client keeps cookies.
class HttpSessionNoCookies final : public QNetworkCookieJar
{
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

// Only a literal loopback address (127.0.0.0/8, ::1) goes around the proxy.
// The name "localhost" is resolved like any other name and is not trusted as
// loopback: it takes the application's or the system's proxy like any host
// (Qt's own lookup would let it pass).
class HttpSessionProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        QHostAddress address;
        if (address.setAddress(query.peerHostName()) && address.isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const QNetworkProxy application = QNetworkProxy::applicationProxy();
        if (application.type() != QNetworkProxy::NoProxy && application.type() != QNetworkProxy::DefaultProxy)
            return {application};
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

} // namespace

HttpSession::HttpSession() = default;

HttpSession::~HttpSession()
{
    // The exchanges are children and go first; then the connections.
    const QObjectList exchanges = children();
    for (QObject *child : exchanges)
        delete dynamic_cast<HttpExchange *>(child);
    delete m_manager;
}

QString HttpSession::serverKey(const QUrl &url)
{
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':'
           + QString::number(url.port(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

QNetworkAccessManager &HttpSession::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        m_manager->setCookieJar(new HttpSessionNoCookies);
        m_manager->setProxyFactory(new HttpSessionProxyFactory);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_manager->setAutoDeleteReplies(false);
        QObject::connect(m_manager, &QNetworkAccessManager::authenticationRequired, m_manager,
                         [](QNetworkReply *reply, QAuthenticator *authenticator) {
                             if (auto *exchange = dynamic_cast<HttpExchange *>(reply->parent()))
                                 exchange->answerChallenge(authenticator);
                         });
    }
    return *m_manager;
}

void HttpSession::start(const HttpRequest &request, const std::shared_ptr<HttpExchangeChannel> &channel)
{
    dropConnectionsTrustedWithout(request);
    auto *exchange = new HttpExchange(*this, request, channel);
    exchange->setParent(this);
    channel->exchange = exchange;
    exchange->start(manager());
}

void HttpSession::rememberAcceptedCertificate(const QString &server, const QByteArray &fingerprint)
{
    m_acceptedCertificates.insert(server, fingerprint);
}

void HttpSession::dropConnectionsTrustedWithout(const HttpRequest &request)
{
    // A kept-alive connection skips the handshake and with it the question
    // about its certificate: when this request would no longer accept the
    // certificate that connection was opened with, it must not be reused.
    const QString server = serverKey(request.url);
    const auto accepted = m_acceptedCertificates.constFind(server);
    if (accepted == m_acceptedCertificates.constEnd())
        return;
    if (request.acceptUntrustedCertificate && request.acceptUntrustedCertificate(accepted.value()))
        return;
    m_acceptedCertificates.erase(accepted);
    if (m_manager)
        m_manager->clearConnectionCache();
}
