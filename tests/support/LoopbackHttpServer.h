#pragma once

#include "TestCertificate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// One request as the loopback server read it off the wire.
struct RecordedRequest
{
    int connection = 0; // 1-based number of the connection it came on
    int call = 0;       // 1-based number among all requests the server read
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), empty when none.
    QByteArray header(const QByteArray &name) const;
    QByteArray path() const;
    // The SOAPAction header, or else the local name of the first element
    // inside the SOAP body ("GetFolder").
    QByteArray soapAction() const;
};

// What the server does with one request: the head, the body in segments (each
// after its delay) and how the exchange ends.
struct ScriptedReply
{
    struct Segment
    {
        std::chrono::milliseconds delay{0};
        QByteArray bytes;
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The body, sent after the head; with Content-Length unless chunked.
    QList<Segment> segments;
    bool chunked = false;
    // Before the head.
    std::chrono::milliseconds delay{0};
    // Sends only this many body bytes, then closes the connection.
    std::optional<qsizetype> cutAfterBodyBytes;
    // Reads the request and closes the connection without a byte of answer.
    bool closeWithoutAnswer = false;
    // Reads the request and never answers; the connection stays open.
    bool silent = false;
    // Closes the connection after the answer ("Connection: close").
    bool closeAfter = false;

    static ScriptedReply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    // A chunked answer whose chunks come `gap` apart.
    static ScriptedReply chunks(const QList<QByteArray> &chunks, std::chrono::milliseconds gap = {});
    // A text/event-stream of the given events ("data: …\n\n" texts), `gap` apart.
    static ScriptedReply events(const QList<QByteArray> &events, std::chrono::milliseconds gap = {});
    // `content` as a file: 200 whole, or 206 for a satisfiable "bytes=N-"
    // Range whose If-Range (if any) matches `etag`.
    static ScriptedReply file(const RecordedRequest &request, const QByteArray &content, const QByteArray &etag);
    static ScriptedReply noAnswer();
    static ScriptedReply silence();

    ScriptedReply &withHeader(const QByteArray &name, const QByteArray &value);
    qsizetype bodySize() const;
};

using ReplyScriptFunction = std::function<ScriptedReply(const RecordedRequest &)>;

// Replies by path or SOAP action and by call number on that rule; the first
// matching rule wins, unmatched requests get `otherwise` (404 at first).
class ReplyScript
{
public:
    // `call` 0 matches every call; n matches only the n-th request that
    // reached this path (or action).
    ReplyScript &onPath(const QByteArray &path, ScriptedReply reply, int call = 0);
    ReplyScript &onSoapAction(const QByteArray &action, ScriptedReply reply, int call = 0);
    ReplyScript &otherwise(ScriptedReply reply);

    ScriptedReply operator()(const RecordedRequest &request);

private:
    struct Rule
    {
        QByteArray path;
        QByteArray action;
        int call = 0;
        ScriptedReply reply;
    };
    QList<Rule> m_rules;
    QHash<QByteArray, int> m_calls;
    ScriptedReply m_otherwise = ScriptedReply::text(404, "not scripted");
};

// A real HTTP/1.1 server on 127.0.0.1 (port 0) with its own thread, plain or
// TLS, that records every request and answers from a script. Connections are
// kept alive unless a reply closes them.
class LoopbackHttpServer
{
public:
    enum class Authentication { none, basic, ntlm };

    // Plain HTTP.
    LoopbackHttpServer();
    // TLS with `certificate`; setCertificate() changes it for new connections.
    explicit LoopbackHttpServer(const TestCertificate &certificate);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" (https with TLS).
    QByteArray url(const QByteArray &path = "/") const;

    void setScript(ReplyScriptFunction script);
    void answerAlways(const ScriptedReply &reply);
    void setCertificate(const TestCertificate &certificate);
    // Challenges before the script answers. Basic wants `user`:`password`
    // on each request; NTLM authenticates a connection once (negotiate,
    // challenge, authenticate) and then answers it without a header.
    void requireAuthentication(Authentication scheme, const QByteArray &user = {}, const QByteArray &password = {});

    QList<RecordedRequest> requests() const;
    int connectionCount() const;
    int tlsHandshakeCount() const;
    // NTLM negotiate messages (type 1) received.
    int ntlmNegotiations() const;
    // Drops every open connection at once (as a server restart would).
    void dropConnections();

    class Worker;

private:
    void start(std::optional<TestCertificate> certificate);

    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    bool m_tls = false;
};
