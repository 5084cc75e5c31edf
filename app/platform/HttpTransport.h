#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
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

// How long one exchange may take. The connect limit covers the connection and
// its TLS handshake, the idle limit every stretch without a byte sent or
// received, the overall limit the whole exchange: a streamed answer lives as
// long as bytes flow, a stalled one ends.
struct HttpLimits
{
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds overall{180000};
};

// One request. Redirects are never followed, no proxy is used for a literal
// loopback address (127.0.0.0/8, ::1) and no cookies are kept.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<HttpHeader> headers;
    QByteArray body;
    // A request that must not reach the server twice (a send, a create, a
    // move): when a connection closes before the answer, the caller gets a
    // connection error instead of a silent second delivery.
    bool idempotent = true;
    // Offered when the server challenges (NTLM, Digest, Basic), at most once
    // per request: a challenge after that is the server's answer.
    std::optional<QPair<QString, QString>> challengeCredentials;
    // Asked about a server certificate the system does not trust, with its
    // SHA-256 fingerprint (lower-case hex); true accepts it for this request.
    // Without it an untrusted certificate fails the request. The handshake
    // ends before any request byte is sent, so a refused server never sees
    // the request's headers or body. Called on the network thread: it must
    // answer at once.
    std::function<bool(const QByteArray &sha256Fingerprint)> acceptUntrustedCertificate;
    HttpLimits limits;
    // Bytes of answer body kept at most (after decompression); a longer
    // answer fails with tooLarge and nothing past the limit is kept.
    qint64 maxResponseBytes = 64 * 1024 * 1024;
};

struct HttpResponse
{
    int status = 0;
    QList<HttpHeader> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), empty when none.
    QByteArray header(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// A finished download: the answer's head and where its body now lies.
struct HttpDownload
{
    HttpResponse response; // body empty for a success, the error body otherwise
    QString path;          // the destination; empty unless the download completed
    qint64 size = 0;
    QByteArray sha256; // lower-case hex of the whole file
    bool resumed = false; // continued a partial file with a Range request
};

// A request that got no HTTP answer. The text is a fixed sentence: it never
// holds the URL, a header or the body, which may carry secrets.
class HttpTransportError : public std::runtime_error
{
public:
    enum class Kind {
        connection,           // host not found, refused, closed, TLS failure
        timeout,              // a time limit of the request ran out
        untrustedCertificate, // the server's certificate was not accepted
        cancelled,            // the caller's token fired
        tooLarge,             // the answer exceeded the request's size limit
        file,                 // a download's file could not be written
        // The proxy asked for a sign-in; none is ever offered to a proxy.
        proxyAuthentication,
    };

    HttpTransportError(Kind kind, QString host, QByteArray certificateFingerprint = {});

    Kind kind() const { return m_kind; }
    const QString &host() const { return m_host; }
    // The untrusted certificate's SHA-256 fingerprint (lower-case hex).
    const QByteArray &certificateFingerprint() const { return m_fingerprint; }

    static QString sentence(Kind kind);

private:
    Kind m_kind;
    QString m_host;
    QByteArray m_fingerprint;
};

// What a streamed exchange does with the answer as it arrives, on the
// calling thread. An exception thrown by a handler ends the exchange and is
// passed on to the caller.
struct HttpStreamHandlers
{
    // The status and headers, before any chunk.
    std::function<void(const HttpResponse &head)> onHead;
    // Each chunk of a 2xx answer's body. The body of any other status is
    // read whole into the returned response instead.
    std::function<void(const QByteArray &chunk)> onChunk;
};

// Sends requests and blocks until their answer; call on a worker thread,
// never on the GUI thread. Every HTTP status is an answer; only a missing
// answer throws HttpTransportError.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;

    virtual HttpResponse send(const HttpRequest &request, const CancellationToken *cancel = nullptr) = 0;

    // The answer handed over as it arrives; the returned response has an
    // empty body for a 2xx status. In-memory transports of tests need not
    // override it: by default the whole answer is handed over at once.
    virtual HttpResponse exchange(const HttpRequest &request, const HttpStreamHandlers &handlers,
                                  const CancellationToken *cancel = nullptr);

    // exchange() with only a chunk handler (server-sent events, large bodies).
    HttpResponse stream(const HttpRequest &request, const std::function<void(const QByteArray &)> &onChunk,
                        const CancellationToken *cancel = nullptr);

    // Writes a 2xx answer's body to `destination`, owner-only (0600), through
    // the staged name "<destination>.part" that is renamed only when the body
    // is complete, with its SHA-256 computed on the way. A staged file left by
    // an interrupted download is continued with a Range request when the
    // server allows it, and restarted when it does not. A non-2xx answer
    // writes nothing and keeps the staged file. The size limit counts the
    // whole file.
    HttpDownload download(const HttpRequest &request, const QString &destination,
                          const CancellationToken *cancel = nullptr);

    // A transport of its own on the network: one per client configuration,
    // so that its connections (and their TLS and NTLM handshakes) are reused
    // by its requests and dropped with it.
    static std::shared_ptr<HttpTransport> network();
};
