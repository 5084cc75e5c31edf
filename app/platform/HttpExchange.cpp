#include "platform/HttpExchange.h"

#include "platform/HttpSession.h"
#include "platform/SingleSendUploadDevice.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

Q_LOGGING_CATEGORY(lcHttp, "quorvex.platform.http", QtInfoMsg)

namespace {

// How often one request may go out in all: the first time, the two legs of an
// NTLM handshake and one more for a kept-alive connection found closed.
constexpr int kHttpExchangeMaxSends = 4;
// Sends after the challenge was answered: NTLM negotiates, then
// authenticates. A server that keeps answering with a bare NTLM challenge
// would otherwise get the same opening message again and again, without the
// credentials ever being asked for anew, until the time limit ran out.
constexpr int kHttpExchangeMaxSendsAfterChallenge = 2;

// Whether a finished reply with an HTTP status carries the server's answer
// (any status, errors included) rather than a broken exchange.
bool isHttpExchangeAnswer(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

HttpTransportError::Kind httpExchangeFailureFor(HttpExchange::StopReason reason)
{
    switch (reason) {
    case HttpExchange::StopReason::timeout:
        return HttpTransportError::Kind::timeout;
    case HttpExchange::StopReason::tooLarge:
        return HttpTransportError::Kind::tooLarge;
    case HttpExchange::StopReason::cancelled:
    case HttpExchange::StopReason::caller:
        return HttpTransportError::Kind::cancelled;
    case HttpExchange::StopReason::none:
    case HttpExchange::StopReason::repeatedChallenge:
        break;
    }
    return HttpTransportError::Kind::connection;
}

HttpTransportError::Kind httpExchangeFailureFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return HttpTransportError::Kind::timeout;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return HttpTransportError::Kind::proxyAuthentication;
    default:
        return HttpTransportError::Kind::connection;
    }
}

} // namespace

HttpExchange::HttpExchange(HttpSession &session, HttpRequest request, std::shared_ptr<HttpExchangeChannel> channel)
    : m_session(session)
    , m_request(std::move(request))
    , m_channel(std::move(channel))
{
    for (QTimer *timer : {&m_connectTimer, &m_idleTimer, &m_overallTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, this, [this] { stop(StopReason::timeout); });
    }
}

HttpExchange::~HttpExchange()
{
    if (m_finished)
        return;
    // Dropped with its transport: the caller must not wait for an end that
    // would never come.
    if (m_reply) {
        QObject::disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    HttpExchangeChannel::Event end;
    end.type = HttpExchangeChannel::Event::Type::finished;
    end.failure = HttpTransportError::Kind::connection;
    m_channel->push(std::move(end));
}

QNetworkRequest HttpExchange::networkRequest() const
{
    QNetworkRequest request(m_request.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The resend and connection-authentication rules here are those of
    // HTTP/1.1 connections; HTTP/2 multiplexes requests and cannot carry NTLM.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const HttpHeader &header : m_request.headers)
        request.setRawHeader(header.name, header.value);
    if (!m_request.idempotent) {
        // Read straight from the device, so that every resend has to ask it.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, m_request.body.size());
    }
    return request;
}

void HttpExchange::start(QNetworkAccessManager &manager)
{
    const QNetworkRequest request = networkRequest();
    if (m_request.idempotent) {
        m_reply = manager.sendCustomRequest(request, m_request.method, m_request.body);
    } else {
        m_upload = new SingleSendUploadDevice(m_request.body, this);
        m_reply = manager.sendCustomRequest(request, m_request.method, m_upload);
    }
    m_reply->setParent(this);
    QObject::connect(m_reply, &QNetworkReply::sslErrors, this, &HttpExchange::onSslErrors);
    QObject::connect(m_reply, &QNetworkReply::encrypted, this, &HttpExchange::onConnectionProgress);
    QObject::connect(m_reply, &QNetworkReply::requestSent, this, &HttpExchange::onSent);
    QObject::connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            onConnectionProgress();
    });
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::onMetaData);
    QObject::connect(m_reply, &QNetworkReply::readyRead, this, &HttpExchange::readBody);
    QObject::connect(m_reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    m_connectTimer.start(m_request.limits.connect);
    m_overallTimer.start(m_request.limits.overall);
    if (m_reply->isFinished())
        onFinished();
}

void HttpExchange::stop(StopReason reason)
{
    if (m_finished || m_stopReason != StopReason::none)
        return;
    // Recorded before aborting: an abort looks like any other broken exchange.
    m_stopReason = reason;
    if (m_reply)
        m_reply->abort();
}

void HttpExchange::answerChallenge(QAuthenticator *authenticator)
{
    if (m_upload) {
        // Whether or not credentials are set here, the network stack may
        // answer with those it holds for the connection and rewind the body:
        // once for Basic and Digest, twice for the connection-based schemes
        // (NTLM, Negotiate), which alone name no realm.
        m_upload->allowResends(authenticator->realm().isEmpty() ? 2 : 1);
    }
    // Credentials already on the authenticator were tried on this request
    // (or came from the manager's cache) and were refused: the 401 stands.
    if (!m_request.challengeCredentials || m_challengeAnswered || !authenticator->user().isEmpty())
        return;
    m_challengeAnswered = true;
    authenticator->setUser(m_request.challengeCredentials->first);
    authenticator->setPassword(m_request.challengeCredentials->second);
}

void HttpExchange::onSslErrors(const QList<QSslError> &errors)
{
    const QSslCertificate leaf = m_reply->sslConfiguration().peerCertificate();
    const QByteArray fingerprint = leaf.isNull() ? QByteArray() : leaf.digest(QCryptographicHash::Sha256).toHex();
    if (!fingerprint.isEmpty() && m_request.acceptUntrustedCertificate
        && m_request.acceptUntrustedCertificate(fingerprint)) {
        m_reply->ignoreSslErrors(errors);
        m_session.rememberAcceptedCertificate(HttpSession::serverKey(m_request.url), fingerprint);
        return;
    }
    // Not ignoring ends the handshake: nothing of the request is sent.
    m_refusedCertificate = true;
    m_refusedFingerprint = fingerprint;
}

void HttpExchange::onSent()
{
    ++m_sends;
    if (m_challengeAnswered)
        ++m_sendsAfterChallenge;
    if (m_sends > kHttpExchangeMaxSends || m_sendsAfterChallenge > kHttpExchangeMaxSendsAfterChallenge) {
        stop(StopReason::repeatedChallenge);
        return;
    }
    onConnectionProgress();
}

void HttpExchange::onConnectionProgress()
{
    m_connectTimer.stop();
    m_idleTimer.start(m_request.limits.idle);
}

void HttpExchange::onMetaData()
{
    onConnectionProgress();
    if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    bool known = false;
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && declared > m_request.maxResponseBytes) {
        stop(StopReason::tooLarge);
        return;
    }
    deliverHead();
}

void HttpExchange::deliverHead()
{
    if (m_headDelivered)
        return;
    m_headDelivered = true;
    HttpExchangeChannel::Event head;
    head.type = HttpExchangeChannel::Event::Type::head;
    head.head.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &pair : m_reply->rawHeaderPairs())
        head.head.headers.append(HttpHeader{pair.first, pair.second});
    m_channel->push(std::move(head));
}

void HttpExchange::readBody()
{
    if (m_stopReason != StopReason::none)
        return;
    onConnectionProgress();
    if (!takeBody())
        stop(StopReason::tooLarge);
}

bool HttpExchange::takeBody()
{
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return true;
    if (m_received + available > m_request.maxResponseBytes)
        return false;
    deliverHead();
    HttpExchangeChannel::Event chunk;
    chunk.chunk = m_reply->read(available);
    m_received += chunk.chunk.size();
    m_channel->push(std::move(chunk));
    return true;
}

void HttpExchange::onFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    m_connectTimer.stop();
    m_idleTimer.stop();
    m_overallTimer.stop();

    HttpExchangeChannel::Event end;
    end.type = HttpExchangeChannel::Event::Type::finished;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_stopReason == StopReason::repeatedChallenge) {
        // Every send since the answered challenge was refused with 401.
        qCWarning(lcHttp) << "the server kept challenging after the credentials were offered";
        HttpExchangeChannel::Event refused;
        refused.type = HttpExchangeChannel::Event::Type::head;
        refused.head.status = 401;
        m_channel->push(std::move(refused));
    } else if (m_stopReason != StopReason::none) {
        end.failure = httpExchangeFailureFor(m_stopReason);
    } else if (m_refusedCertificate) {
        end.failure = HttpTransportError::Kind::untrustedCertificate;
        end.certificateFingerprint = m_refusedFingerprint;
    } else if (status.isValid() && isHttpExchangeAnswer(m_reply->error())) {
        if (takeBody())
            deliverHead();
        else
            end.failure = HttpTransportError::Kind::tooLarge;
    } else {
        qCDebug(lcHttp) << "exchange failed with" << m_reply->error();
        end.failure = httpExchangeFailureFor(m_reply->error());
    }
    m_channel->push(std::move(end));
    m_reply->deleteLater();
    m_reply = nullptr;
    deleteLater();
}
