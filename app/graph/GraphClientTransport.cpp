// The request path every Graph operation goes through: URL and headers, the
// bearer token and its one renewal, throttling, the write budget and the
// mapping of answers onto the mail transport's errors.
#include "graph/GraphClient.h"

#include "accounts/GraphTransportError.h"
#include "domain/EWSError.h"
#include "graph/GraphRecordText.h"
#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/WorkerThreadCheck.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// Ahead of every caller's values: identifiers that survive moves between
// folders, and date-times in UTC.
const QStringList kGraphFixedPreferValues{QStringLiteral("IdType=\"ImmutableId\""),
                                          QStringLiteral("outlook.timezone=\"UTC\"")};

constexpr std::chrono::seconds kGraphRequestIdleLimit{60};
constexpr double kGraphDefaultRetryAfterSeconds = 2;
constexpr double kGraphMinimumRetryAfterSeconds = 1;
constexpr double kGraphMaximumThrottlingWaitSeconds = 15;
// A back-off longer than this is taken as this; it only bounds the number.
constexpr double kGraphMaximumBackOffSeconds = 24 * 60 * 60;

void graphAssertWorkerThread()
{
    assertNotOnApplicationThread("GraphClient", "blocks on the network: call it on a worker thread");
}

// A query name or value as the server must read it back: "&", "=", "+",
// ";", "#", "%", spaces and everything outside ASCII are percent-encoded;
// the OData punctuation that a query may hold as it is stays readable.
QByteArray graphQueryEncoded(const QString &text)
{
    return QUrl::toPercentEncoding(text, "!$'()*,/:?@");
}

int graphDefaultPort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return 443;
    if (scheme == u"http")
        return 80;
    return -1;
}

double graphRetryAfterSeconds(const HttpResponse &response)
{
    const QByteArray text = response.header("Retry-After").trimmed();
    bool ok = false;
    const double seconds = text.isEmpty() ? 0 : text.toDouble(&ok);
    if (!ok || std::isnan(seconds))
        return kGraphDefaultRetryAfterSeconds;
    return seconds;
}

std::chrono::milliseconds graphMilliseconds(double seconds)
{
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

} // namespace

const QString &GraphClient::operationIdPropertyId()
{
    static const QString id
        = QStringLiteral("String {00020329-0000-0000-c000-000000000046} Name ") + QStringLiteral("QuorvexOperationId");
    return id;
}

QByteArray GraphClient::send(const QByteArray &method, const QString &path, const QueryItems &query,
                             const std::optional<QJsonObject> &jsonBody, const QStringList &prefer,
                             const std::optional<QString> &mutationAction, bool chargesBudget,
                             const std::optional<QString> &ifMatch)
{
    graphAssertWorkerThread();
    throwIfInvalidated();
    Request request;
    request.method = method;
    request.url = requestURL(path, query);
    // A refused write costs nothing and sends nothing, not even a token request.
    if (mutationAction && chargesBudget)
        consumeMutationBudget(*mutationAction);
    if (jsonBody)
        request.jsonBody = QJsonDocument(*jsonBody).toJson(QJsonDocument::Compact);
    request.prefer = prefer;
    request.ifMatch = ifMatch;
    request.isWrite = mutationAction.has_value();
    return perform(request, [this](const HttpRequest &attempt) { return m_http->send(attempt); }).body;
}

QByteArray GraphClient::sendAbsolute(const QUrl &url, const QStringList &prefer)
{
    graphAssertWorkerThread();
    if (!canSendBearer(url))
        throw EWSError::parseFailure(QStringLiteral("Refusing to send a Graph bearer token to an unsafe URL."));
    throwIfInvalidated();

    Request request;
    request.url = url;
    request.prefer = prefer;
    request.isAbsolute = true;
    return perform(request, [this](const HttpRequest &attempt) { return m_http->send(attempt); }).body;
}

HttpResponse GraphClient::perform(const Request &request, const Exchange &exchange)
{
    graphAssertWorkerThread();
    throwIfInvalidated();
    QString token = mappedToken();
    // One repeat per call, shared by a refused token and throttling.
    bool repeatAvailable = true;
    for (;;) {
        throwIfInvalidated();
        HttpResponse response = exchange(makeRequest(request, token));
        if (response.isSuccess())
            return response;

        const int status = response.status;
        if (status == 401) {
            if (!repeatAvailable)
                throw EWSError::signInExpired(QStringLiteral("the mailbox rejected the sign-in token"));
            // Only the refused token is dropped: when another call has already
            // renewed it, this call shares that renewal.
            m_tokenStore->invalidateAccessToken(token);
            token = mappedToken();
            repeatAvailable = false;
            continue;
        }
        if (status == 410 && request.isAbsolute)
            throw GraphTransportError::expiredDeltaToken();
        if (status == 429 || status == 503) {
            // A write is never repeated: the server may have carried it out.
            if (!repeatAvailable || request.isWrite)
                throw EWSError::httpError(status, QStringLiteral("Graph throttled the request."), retryAfter(response));
            m_clock->sleep(throttlingDelay(response), &m_invalidation);
            throwIfInvalidated();
            token = mappedToken();
            repeatAvailable = false;
            continue;
        }
        const QString detail
            = GraphRecordText::errorDetail(response.body).value_or(QStringLiteral("HTTP ") + QString::number(status));
        throw EWSError::httpError(status, EWSError::leadingDetail(detail));
    }
}

HttpRequest GraphClient::makeRequest(const Request &request, const QString &token) const
{
    HttpRequest http;
    http.method = request.method;
    http.url = request.url;
    http.headers.append(HttpHeader{"Authorization", "Bearer " + token.toUtf8()});
    http.headers.append(HttpHeader{"Prefer", (kGraphFixedPreferValues + request.prefer).join(u", ").toUtf8()});
    if (request.ifMatch)
        http.headers.append(HttpHeader{"If-Match", request.ifMatch->toUtf8()});
    if (!request.jsonBody.isEmpty()) {
        http.headers.append(HttpHeader{"Content-Type", "application/json"});
        http.body = request.jsonBody;
    }
    // A write reaches the server at most once, also when a kept-alive
    // connection closes before its answer.
    http.idempotent = !request.isWrite;
    http.limits.idle = kGraphRequestIdleLimit;
    return http;
}

QUrl GraphClient::requestURL(const QString &path, const QueryItems &query) const
{
    // A dot segment, encoded or not, is removed with the segment before it
    // on the way out and would address another resource than the one named.
    for (const QString &segment : path.split(u'/')) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == u"." || decoded == u"..")
            throw EWSError::invalidURL(path);
    }
    QUrl url = m_serviceRoot;
    QString base = m_serviceRoot.path(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    // The caller's path is path text: "/" separates segments and the
    // percent-encoding of server identifiers is kept as it is.
    url.setPath(base + u'/' + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QByteArrayList items;
        for (const auto &[name, value] : query)
            items.append(graphQueryEncoded(name) + '=' + graphQueryEncoded(value));
        url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    }
    return url;
}

QString GraphClient::pathSegment(const QString &identifier)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

QUrl GraphClient::validatedAbsoluteGraphURL(const QString &text) const
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !canSendBearer(url))
        throw EWSError::parseFailure(QStringLiteral("Graph returned an unsafe continuation URL."));
    return url;
}

bool GraphClient::canSendBearer(const QUrl &url, const QUrl &serviceRoot)
{
    if (url.isEmpty() || !url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme().toLower() != serviceRoot.scheme().toLower())
        return false;
    if (url.host().toLower() != serviceRoot.host().toLower())
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    return url.port(graphDefaultPort(url)) == serviceRoot.port(graphDefaultPort(serviceRoot));
}

QString GraphClient::mappedToken()
{
    if (!m_tokenStore)
        throw EWSError::signInExpired(QStringLiteral("no saved sign-in for this account"));
    try {
        return m_tokenStore->validAccessToken(&m_invalidation);
    } catch (const GraphOAuth::AuthError &error) {
        if (error.kind() == GraphOAuth::AuthError::Kind::reauthenticationRequired)
            throw EWSError::signInExpired(error.text());
        if (error.kind() == GraphOAuth::AuthError::Kind::notSignedIn)
            throw EWSError::signInExpired(QStringLiteral("no saved sign-in for this account"));
        throw;
    }
}

void GraphClient::consumeMutationBudget(const QString &action)
{
    m_budget.charge(action);
}

std::chrono::milliseconds GraphClient::retryAfter(const HttpResponse &response)
{
    return graphMilliseconds(
        std::clamp(graphRetryAfterSeconds(response), kGraphMinimumRetryAfterSeconds, kGraphMaximumBackOffSeconds));
}

std::chrono::milliseconds GraphClient::throttlingDelay(const HttpResponse &response)
{
    return graphMilliseconds(std::clamp(graphRetryAfterSeconds(response), kGraphMinimumRetryAfterSeconds,
                                        kGraphMaximumThrottlingWaitSeconds));
}

void GraphClient::throwIfInvalidated() const
{
    throwIfCancelled(&m_invalidation);
}
