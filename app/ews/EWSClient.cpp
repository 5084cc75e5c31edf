#include "ews/EWSClient.h"

#include "domain/EWSError.h"
#include "ews/EWSGetFolder.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

namespace {

// An HTTP error answer's body shown as the error's detail only when it is a
// short plain sentence; markup pages say nothing useful.
std::optional<QString> plainDetail(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty() || text.size() > 300 || text.contains(u'<'))
        return std::nullopt;
    return text;
}

} // namespace

EWSClient::EWSClient(Configuration config, std::shared_ptr<ServerCertificatePins> pins,
                     std::shared_ptr<HttpTransport> http)
    : m_config(std::move(config))
    , m_pins(std::move(pins))
    , m_http(http ? std::move(http) : HttpTransport::network())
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
    const QByteArray answer = post(EWSGetFolder::requestBody(ref, m_config.exchangeVersion));
    return EWSGetFolder::parseResponse(answer);
}

void EWSClient::invalidate()
{
    m_invalidated.store(true);
}

QByteArray EWSClient::post(const QByteArray &soapBody)
{
    if (m_invalidated.load())
        throw CancellationError();

    HttpRequest request;
    request.method = "POST";
    request.url = m_config.endpoint;
    request.body = soapBody;
    request.headers.append(HttpHeader{"Content-Type", "text/xml; charset=utf-8"});
    request.headers.append(HttpHeader{"Accept", "text/xml"});
    if (m_config.authMode == u"Basic") {
        const QByteArray pair = (m_config.username + u':' + m_config.password).toUtf8();
        request.headers.append(HttpHeader{"Authorization", "Basic " + pair.toBase64()});
    } else {
        request.challengeCredentials = qMakePair(m_config.username, m_config.password);
    }

    const QString server = ServerCertificatePins::serverKey(m_config.endpoint);
    std::optional<QByteArray> confirmed;
    if (m_config.acceptSelfSignedCertificates && m_pins) {
        confirmed = m_pins->fingerprint(m_config.certificatePinNamespace, server);
        // Only the certificate the user confirmed is accepted; any other one
        // fails the handshake before the credentials above are sent.
        request.acceptUntrustedCertificate = [confirmed](const QByteArray &fingerprint) {
            return confirmed && *confirmed == fingerprint;
        };
    }

    HttpResponse response;
    try {
        response = m_http->send(request);
    } catch (const HttpTransportError &error) {
        if (error.kind() == HttpTransportError::Kind::cancelled)
            throw CancellationError();
        if (error.kind() == HttpTransportError::Kind::untrustedCertificate && m_config.acceptSelfSignedCertificates)
            throw ServerCertificateError(server, error.certificateFingerprint(), confirmed.has_value());
        throw;
    }

    if (response.status == 200)
        return response.body;
    if (response.status == 401)
        throw EWSError::httpError(401, std::nullopt);
    if (response.status == 500) {
        // Exchange reports SOAP faults and some response errors with 500.
        try {
            EWSGetFolder::parseResponse(response.body);
        } catch (const EWSError &error) {
            if (error.kind() != EWSError::Kind::parseFailure)
                throw;
        }
    }
    throw EWSError::httpError(response.status, plainDetail(response.body));
}
