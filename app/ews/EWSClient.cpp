#include "ews/EWSClient.h"

#include "domain/EWSError.h"
#include "ews/EWSEnvelope.h"
#include "ews/EWSGetFolder.h"
#include "ews/EWSOrigin.h"
#include "ews/ItemIdResponseParser.h"
#include "ews/SOAPFaultParser.h"
#include "ews/ServerBusyAnswer.h"
#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/WorkerThreadCheck.h"

#include <QStringDecoder>

namespace {

// The server's text of an error answer, cut as errors carry it; none when the
// body is not UTF-8.
std::optional<QString> ewsErrorDetail(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return EWSError::leadingDetail(text);
}

bool ewsAnswersPasswordChallenges(const QString &authMode)
{
    return authMode == u"Basic" || authMode == u"Automatic";
}

bool ewsIsRedirect(int status)
{
    return status == 301 || status == 302 || status == 307 || status == 308;
}

} // namespace

EWSClient::EWSClient(Configuration config, std::shared_ptr<ServerCertificatePins> pins,
                     std::shared_ptr<HttpTransport> http, std::shared_ptr<Clock> clock)
    : m_config(std::move(config))
    , m_pins(std::move(pins))
    , m_http(http ? std::move(http) : HttpTransport::network())
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_budget(m_clock)
{
}

EWSClient::~EWSClient() = default;

EWSFolderInfo EWSClient::fetchInboxInfo()
{
    return fetchFolderInfo(MailFolderRef::distinguished(QStringLiteral("inbox")));
}

EWSFolderInfo EWSClient::fetchFolderInfo(const QString &folderId)
{
    return fetchFolderInfo(MailFolderRef::folderId(folderId));
}

EWSFolderInfo EWSClient::fetchFolderInfo(const MailFolderRef &ref)
{
    return EWSGetFolder::parseResponse(send(QStringLiteral("GetFolder"), EWSGetFolder::requestBody(ref)));
}

const QSet<QString> &EWSClient::staleChangeKeyCodes()
{
    static const QSet<QString> codes{QStringLiteral("ErrorStaleObject"), QStringLiteral("ErrorIrresolvableConflict"),
                                     QStringLiteral("ErrorInvalidChangeKey")};
    return codes;
}

QString EWSClient::latestChangeKey(const QString &itemId)
{
    const QString body = QStringLiteral("<m:GetItem>\n"
                                        "  <m:ItemShape>\n"
                                        "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                                        "  </m:ItemShape>\n"
                                        "  <m:ItemIds>\n"
                                        "    <t:ItemId Id=\"%1\"/>\n"
                                        "  </m:ItemIds>\n"
                                        "</m:GetItem>")
                             .arg(EWSEnvelope::escaped(itemId));
    const std::optional<MailItemIdentity> item
        = ItemIdResponseParser::parseOptionalFirstItemId(send(QStringLiteral("GetItem"), body));
    if (!item)
        throw EWSError::parseFailure(QStringLiteral("The response contained no item id."));
    return item->changeKey;
}

void EWSClient::invalidate()
{
    m_invalidation.cancel();
}

void EWSClient::throwIfInvalidated() const
{
    throwIfCancelled(&m_invalidation);
}

bool EWSClient::isTransient(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpTransportError &transport) {
        return transport.kind() == HttpTransportError::Kind::connection
               || transport.kind() == HttpTransportError::Kind::timeout;
    } catch (...) {
        return false;
    }
}

QByteArray EWSClient::send(const QString &action, const QString &soapBody)
{
    if (EWSMutationBudget::isMutating(action))
        return sendOnce(action, soapBody); // a write whose answer was lost is never sent twice
    return readRepeatedOnce([&] { return sendOnce(action, soapBody); });
}

QByteArray EWSClient::readRepeatedOnce(const std::function<QByteArray()> &attempt)
{
    throwIfInvalidated();
    try {
        return attempt();
    } catch (const CancellationError &) {
        throw;
    } catch (const EWSError &error) {
        throwIfInvalidated();
        // A busy server that names a short back-off gets it once; a longer
        // one is the caller's to schedule.
        if (!error.backOff() || *error.backOff() > maxServerBusyWait)
            throw;
        m_clock->sleep(*error.backOff(), &m_invalidation);
    } catch (...) {
        throwIfInvalidated();
        if (!isTransient(std::current_exception()))
            throw;
        m_clock->sleep(retryDelay, &m_invalidation);
    }
    throwIfInvalidated();
    return attempt();
}

QByteArray EWSClient::sendOnce(const QString &action, const QString &soapBody)
{
    assertNotOnApplicationThread("EWSClient", "blocks on the network: call it on a worker thread");
    throwIfInvalidated();
    return checkedAnswer(makeRequest(action, soapBody));
}

HttpRequest EWSClient::makeRequest(const QString &action, const QString &soapBody)
{
    if (m_config.endpoint.scheme().toLower() != u"https")
        throw EWSError::invalidURL(m_config.endpoint.toString());
    m_budget.consume(action);

    HttpRequest request;
    request.method = "POST";
    request.url = m_config.endpoint;
    request.body = EWSEnvelope::wrap(m_config.exchangeVersion, soapBody);
    request.headers.append(HttpHeader{"Content-Type", "text/xml; charset=utf-8"});
    request.headers.append(HttpHeader{"SOAPAction", EWSEnvelope::soapAction(action)});
    // A write reaches the server at most once, also when a kept-alive
    // connection closes before its answer.
    request.idempotent = !EWSMutationBudget::isMutating(action);
    request.limits.idle = std::chrono::seconds(60);
    request.limits.overall = std::chrono::seconds(180);
    // The password goes only in answer to the server's challenge, never ahead
    // of it, and at most once per request.
    if (ewsAnswersPasswordChallenges(m_config.authMode))
        request.challengeCredentials = qMakePair(m_config.username, m_config.password);
    return request;
}

HttpResponse EWSClient::answerFollowingRedirects(HttpRequest request,
                                                 const std::function<HttpResponse(const HttpRequest &)> &exchange)
{
    const QString server = ServerCertificatePins::serverKey(m_config.endpoint);
    std::optional<QByteArray> confirmed;
    if (m_config.acceptSelfSignedCertificates && m_pins) {
        confirmed = m_pins->fingerprint(m_config.certificatePinNamespace, server);
        // Only the certificate the user confirmed is accepted; any other one
        // fails the handshake before the credentials are sent.
        request.acceptUntrustedCertificate = [confirmed](const QByteArray &fingerprint) {
            return confirmed && *confirmed == fingerprint;
        };
    }

    for (int redirects = 0;; ++redirects) {
        HttpResponse response;
        try {
            response = exchange(request);
        } catch (const HttpTransportError &error) {
            if (error.kind() == HttpTransportError::Kind::cancelled)
                throw CancellationError();
            // A proxy is never given the mailbox password.
            if (error.kind() == HttpTransportError::Kind::proxyAuthentication)
                throw EWSError::authenticationFailed();
            if (error.kind() == HttpTransportError::Kind::untrustedCertificate
                && m_config.acceptSelfSignedCertificates)
                throw ServerCertificateError(server, error.certificateFingerprint(), confirmed.has_value());
            throw;
        }

        if (ewsIsRedirect(response.status) && redirects < maxRedirects) {
            // Only the configured origin may answer: a redirect elsewhere
            // would carry the mailbox's requests to another server.
            const QUrl target = request.url.resolved(QUrl(QString::fromUtf8(response.header("Location"))));
            if (!response.header("Location").isEmpty() && EWSOrigin::isSameOrigin(m_config.endpoint, target)) {
                request.url = target;
                continue;
            }
        }
        if (response.status == 401 && !ewsAnswersPasswordChallenges(m_config.authMode))
            throw EWSError::authenticationFailed();
        return response;
    }
}

QByteArray EWSClient::checkedAnswer(HttpRequest request)
{
    const bool idempotent = request.idempotent;
    const HttpResponse response = answerFollowingRedirects(
        std::move(request), [this](const HttpRequest &hop) { return m_http->send(hop); });
    if (response.status == 200) {
        // A busy read is repeated by send(); a write's answer may hold
        // other items' results, which its own parser reads one by one.
        if (idempotent) {
            if (std::optional<EWSError> busy = ServerBusyAnswer::in(response.body))
                throw *busy;
        }
        return response.body;
    }
    if (response.status == 500) {
        // Exchange reports SOAP faults, throttling among them, with 500.
        const SOAPFaultParser fault = SOAPFaultParser::parse(response.body);
        if (fault.faultString()) {
            const bool busy = fault.responseCode() == ServerBusyAnswer::code;
            throw EWSError::soapFault(*fault.faultString(), busy ? fault.backOff() : std::nullopt);
        }
    }
    throw EWSError::httpError(response.status, ewsErrorDetail(response.body));
}
