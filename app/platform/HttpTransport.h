#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class CancellationToken;

struct HttpHeader
{
    QByteArray name;
    QByteArray value;
};

// One request. Redirects are never followed, no proxy is used for loopback
// and no cookies are kept.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<HttpHeader> headers;
    QByteArray body;
    // Offered only when the server challenges (NTLM, Digest, Basic), once.
    std::optional<QPair<QString, QString>> challengeCredentials;
    // Asked about a server certificate the system does not trust, with its
    // SHA-256 fingerprint (lower-case hex); true accepts it for this request.
    // Without it an untrusted certificate fails the request. The handshake
    // ends before any request byte is sent, so a refused server never sees
    // the request's headers or body.
    std::function<bool(const QByteArray &sha256Fingerprint)> acceptUntrustedCertificate;
    int transferTimeoutMs = 30000;
};

struct HttpResponse
{
    int status = 0;
    QList<HttpHeader> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), empty when none.
    QByteArray header(const QByteArray &name) const;
};

// A request that got no HTTP answer. The text is a fixed sentence: it never
// holds the URL, a header or the body, which may carry secrets.
class HttpTransportError : public std::runtime_error
{
public:
    enum class Kind {
        connection,           // host not found, refused, closed, TLS failure
        timeout,              // no answer within the time-out
        untrustedCertificate, // the server's certificate was not accepted
        cancelled,            // the caller's token fired
    };

    HttpTransportError(Kind kind, QString host, QByteArray certificateFingerprint = {});

    Kind kind() const { return m_kind; }
    const QString &host() const { return m_host; }
    // The untrusted certificate's SHA-256 fingerprint (lower-case hex).
    const QByteArray &certificateFingerprint() const { return m_fingerprint; }

private:
    Kind m_kind;
    QString m_host;
    QByteArray m_fingerprint;
};

// Sends one request and blocks until its answer; call on a worker thread.
// Every HTTP status is an answer; only a missing answer throws.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    // Throws HttpTransportError.
    virtual HttpResponse send(const HttpRequest &request, const CancellationToken *cancel = nullptr) = 0;

    // The network, through a QNetworkAccessManager of the calling thread.
    static std::shared_ptr<HttpTransport> network();
};
