#include "LoopbackHttpServer.h"

#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

HttpRequest requestTo(const LoopbackHttpServer &server, const QByteArray &path, const QByteArray &method = "GET")
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(QString::fromLatin1(server.url(path)));
    return request;
}

// The error kind `call` throws, or nullopt when it returns.
std::optional<HttpTransportError::Kind> failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HttpTransportError &error) {
        return error.kind();
    }
    return std::nullopt;
}

int requestsTo(const LoopbackHttpServer &server, const QByteArray &path)
{
    const QList<RecordedRequest> requests = server.requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const RecordedRequest &r) { return r.path() == path; }));
}

class HttpTransportTest : public ::testing::Test
{
protected:
    std::shared_ptr<HttpTransport> http = HttpTransport::network();
};

TEST_F(HttpTransportTest, OneTransportKeepsOneTlsConnectionForManyRequests)
{
    const TestCertificate certificate = TestCertificate::generate();
    LoopbackHttpServer server(certificate);
    server.answerAlways(ScriptedReply::text(200, "ok"));
    HttpRequest request = requestTo(server, "/item");
    request.acceptUntrustedCertificate = [&](const QByteArray &fingerprint) {
        return fingerprint == certificate.sha256Fingerprint();
    };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(http->send(request).body, QByteArray("ok"));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.tlsHandshakeCount(), 1);

    // Another client configuration has connections of its own.
    EXPECT_EQ(HttpTransport::network()->send(request).status, 200);
    EXPECT_EQ(server.tlsHandshakeCount(), 2);
}

TEST_F(HttpTransportTest, NtlmAuthenticatesAConnectionOnce)
{
    LoopbackHttpServer server;
    server.requireAuthentication(LoopbackHttpServer::Authentication::ntlm);
    ScriptedReply closing = ScriptedReply::text(200, "bye");
    closing.closeAfter = true;
    server.setScript(ReplyScript().onPath("/EWS/close", closing).otherwise(ScriptedReply::text(200, "inbox")));
    HttpRequest request = requestTo(server, "/EWS/Exchange.asmx", "POST");
    request.body = "<GetFolder/>";
    request.challengeCredentials = qMakePair(QStringLiteral("ada"), QStringLiteral("s3cret"));

    EXPECT_EQ(http->send(request).body, QByteArray("inbox"));
    ASSERT_EQ(server.requests().size(), 3) << "unauthenticated, negotiate, authenticate";
    EXPECT_TRUE(server.requests().at(2).header("Authorization").startsWith("NTLM "));

    EXPECT_EQ(http->send(request).body, QByteArray("inbox"));
    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests.at(3).connection, 1);
    EXPECT_TRUE(requests.at(3).header("Authorization").isEmpty()) << "no new handshake on the same connection";
    EXPECT_EQ(requests.at(3).body, QByteArray("<GetFolder/>"));
    EXPECT_EQ(server.ntlmNegotiations(), 1);

    // A connection the server closed is authenticated anew on the next one.
    server.dropConnections();
    EXPECT_EQ(http->send(request).body, QByteArray("inbox"));
    EXPECT_EQ(server.ntlmNegotiations(), 2);

    // A request sent at most once carries its body through each leg of a
    // handshake, and needs none on an authenticated connection.
    HttpRequest create = request;
    create.body = "<CreateItem/>";
    create.idempotent = false;
    EXPECT_EQ(http->send(create).body, QByteArray("inbox"));
    EXPECT_EQ(server.ntlmNegotiations(), 2);
    // On the transport's next connection the network stack answers with the
    // credentials it holds; on a new transport they are asked for.
    EXPECT_EQ(http->send(requestTo(server, "/EWS/close")).body, QByteArray("bye"));
    EXPECT_EQ(http->send(create).body, QByteArray("inbox"));
    EXPECT_EQ(server.ntlmNegotiations(), 3);
    EXPECT_EQ(HttpTransport::network()->send(create).body, QByteArray("inbox"));
    EXPECT_EQ(server.ntlmNegotiations(), 4);
    EXPECT_EQ(server.requests().last().body, QByteArray("<CreateItem/>"));
}

TEST_F(HttpTransportTest, AChallengeIsAnsweredOnceAndA401AfterThatIsTheAnswer)
{
    ScriptedReply basicAndBareNtlm = ScriptedReply::text(401, "no");
    basicAndBareNtlm.withHeader("WWW-Authenticate", "Basic realm=\"mail\"").withHeader("WWW-Authenticate", "NTLM");
    ScriptedReply basicOnly = ScriptedReply::text(401, "no");
    basicOnly.withHeader("WWW-Authenticate", "Basic realm=\"mail\"");
    struct Row
    {
        const char *name;
        ScriptedReply refusal;
        bool idempotent;
        std::optional<HttpTransportError::Kind> failure;
        int maxRequests;
    };
    const std::vector<Row> rows{
        // Unanswered, negotiate, and the negotiate the network stack repeats
        // by itself before the loop is cut.
        {"basic and a bare NTLM challenge", basicAndBareNtlm, true, std::nullopt, 4},
        {"basic alone", basicOnly, true, std::nullopt, 2},
        {"basic alone, sent at most once", basicOnly, false, std::nullopt, 2},
        // A request that must not go twice cannot be sent again to find out
        // why the connection answered no more: it ends as a connection error.
        {"a bare NTLM challenge, sent at most once", basicAndBareNtlm, false, HttpTransportError::Kind::connection,
         3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server;
        server.answerAlways(row.refusal);
        HttpRequest request = requestTo(server, "/EWS/Exchange.asmx", "POST");
        request.body = "<GetFolder/>";
        request.idempotent = row.idempotent;
        request.challengeCredentials = qMakePair(QStringLiteral("ada"), QStringLiteral("wrong"));

        QElapsedTimer elapsed;
        elapsed.start();
        std::optional<int> status;
        EXPECT_EQ(failureOf([&] { status = HttpTransport::network()->send(request).status; }), row.failure);
        if (!row.failure) {
            EXPECT_EQ(status, 401);
        }
        EXPECT_LT(elapsed.elapsed(), 2000);
        EXPECT_LE(server.requests().size(), row.maxRequests);
        ASSERT_GE(server.requests().size(), 2);
        EXPECT_FALSE(server.requests().at(1).header("Authorization").isEmpty()) << "the credentials were offered";
    }
}

TEST_F(HttpTransportTest, ARequestSentAtMostOnceIsNeverDeliveredTwice)
{
    LoopbackHttpServer server;
    server.setScript(ReplyScript()
                         .onPath("/warm", ScriptedReply::text(200, "ready"))
                         .onPath("/send", ScriptedReply::noAnswer())
                         .onPath("/read", ScriptedReply::noAnswer()));
    HttpRequest send = requestTo(server, "/send", "POST");
    send.body = "<CreateItem/>";
    send.idempotent = false;

    // On a fresh connection.
    EXPECT_EQ(failureOf([&] { http->send(send); }), HttpTransportError::Kind::connection);
    EXPECT_EQ(requestsTo(server, "/send"), 1);

    // On a kept-alive connection.
    auto reused = HttpTransport::network();
    EXPECT_EQ(reused->send(requestTo(server, "/warm")).status, 200);
    EXPECT_EQ(failureOf([&] { reused->send(send); }), HttpTransportError::Kind::connection);
    const QList<RecordedRequest> requests = server.requests();
    EXPECT_EQ(requestsTo(server, "/send"), 2);
    EXPECT_EQ(requests.last().path(), QByteArray("/send"));
    EXPECT_EQ(requests.last().connection, requests.at(requests.size() - 2).connection)
        << "it went on the connection of the request before";

    // An idempotent request may be repeated by the network stack; this is
    // the behaviour the requests above are kept from.
    HttpRequest read = requestTo(server, "/read", "POST");
    read.body = "<GetItem/>";
    EXPECT_EQ(failureOf([&] { HttpTransport::network()->send(read); }), HttpTransportError::Kind::connection);
    EXPECT_GE(requestsTo(server, "/read"), 2);
}

TEST_F(HttpTransportTest, AnAnswerPastTheSizeLimitFailsAndKeepsNothingBeyondIt)
{
    LoopbackHttpServer server;
    server.setScript(ReplyScript()
                         .onPath("/declared", ScriptedReply::text(200, QByteArray(1000, 'x')))
                         .onPath("/chunked", ScriptedReply::chunks(QList<QByteArray>(10, QByteArray(50, 'y')), 2ms))
                         .onPath("/small", ScriptedReply::text(200, QByteArray(100, 'z'))));
    HttpRequest request = requestTo(server, "/declared");
    request.maxResponseBytes = 100;
    EXPECT_EQ(failureOf([&] { http->send(request); }), HttpTransportError::Kind::tooLarge);

    request.url = QUrl(QString::fromLatin1(server.url("/chunked")));
    qint64 streamed = 0;
    EXPECT_EQ(failureOf([&] { http->stream(request, [&](const QByteArray &chunk) { streamed += chunk.size(); }); }),
              HttpTransportError::Kind::tooLarge);
    EXPECT_LE(streamed, 100);

    request.url = QUrl(QString::fromLatin1(server.url("/small")));
    EXPECT_EQ(http->send(request).body.size(), 100) << "exactly the limit is allowed";
    try {
        request.url = QUrl(QString::fromLatin1(server.url("/declared")));
        http->send(request);
    } catch (const HttpTransportError &error) {
        EXPECT_STREQ(error.what(), "The server's answer was too large.");
    }
}

TEST_F(HttpTransportTest, StreamsEachChunkOfASuccessAndReadsAnErrorWhole)
{
    LoopbackHttpServer server;
    const QList<QByteArray> events{"data: {\"t\":\"Hel\"}\n\n", "data: {\"t\":\"lo\"}\n\n", "data: [DONE]\n\n"};
    server.setScript(ReplyScript()
                         .onPath("/v1/stream", ScriptedReply::events(events, 20ms))
                         .onPath("/v1/error", ScriptedReply::text(429, "{\"error\":\"slow down\"}")));

    QList<QByteArray> chunks;
    int heads = 0;
    HttpStreamHandlers handlers;
    handlers.onHead = [&](const HttpResponse &head) {
        ++heads;
        EXPECT_EQ(head.header("content-type"), QByteArray("text/event-stream"));
        EXPECT_TRUE(chunks.isEmpty()) << "the head comes first";
    };
    handlers.onChunk = [&](const QByteArray &chunk) { chunks.append(chunk); };
    const HttpResponse done = http->exchange(requestTo(server, "/v1/stream", "POST"), handlers);
    EXPECT_EQ(done.status, 200);
    EXPECT_TRUE(done.body.isEmpty());
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(chunks.join(), events.join());
    EXPECT_GE(chunks.size(), 2) << "chunks arrive as they are sent";

    chunks.clear();
    const HttpResponse refused = http->stream(requestTo(server, "/v1/error"), handlers.onChunk);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body, QByteArray("{\"error\":\"slow down\"}"));
    EXPECT_TRUE(chunks.isEmpty());
}

TEST_F(HttpTransportTest, EachTimeLimitEndsAStalledExchange)
{
    LoopbackHttpServer server;
    ScriptedReply stallsAfterHead = ScriptedReply::chunks({"first", "never in time"}, 10s);
    server.setScript(ReplyScript()
                         .onPath("/silent", ScriptedReply::silence())
                         .onPath("/stalls", stallsAfterHead)
                         .onPath("/flowing", ScriptedReply::chunks(QList<QByteArray>(12, "tick"), 25ms)));
    struct Row
    {
        const char *name;
        QByteArray url;
        HttpLimits limits;
    };
    // A server that accepts the connection but never answers the TLS
    // handshake: the plain server waits for a request line forever.
    const QByteArray tlsToPlain = "https://127.0.0.1:" + QByteArray::number(server.port()) + "/";
    const std::vector<Row> rows{
        {"connect", tlsToPlain, {100ms, 10s, 10s}},
        {"idle", server.url("/stalls"), {10s, 100ms, 10s}},
        {"overall", server.url("/silent"), {10s, 10s, 100ms}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HttpRequest request;
        request.url = QUrl(QString::fromLatin1(row.url));
        request.limits = row.limits;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(failureOf([&] { http->send(request); }), HttpTransportError::Kind::timeout);
        EXPECT_LT(elapsed.elapsed(), 3000);
    }

    // A stream longer than its idle limit lives while bytes flow.
    HttpRequest flowing = requestTo(server, "/flowing");
    flowing.limits = {1s, 200ms, 10s};
    EXPECT_EQ(http->send(flowing).body, QByteArray("tick").repeated(12));
}

TEST_F(HttpTransportTest, CancellationEndsAnExchangeAtOnce)
{
    LoopbackHttpServer server;
    server.answerAlways(ScriptedReply::events(QList<QByteArray>(100, "data: x\n\n"), 50ms));
    CancellationToken token;
    int chunks = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(failureOf([&] {
                  http->stream(
                      requestTo(server, "/stream"),
                      [&](const QByteArray &) {
                          ++chunks;
                          token.cancel();
                      },
                      &token);
              }),
              HttpTransportError::Kind::cancelled);
    EXPECT_EQ(chunks, 1);
    EXPECT_LT(elapsed.elapsed(), 1000) << "the stream would run for five seconds";

    // A token cancelled before the call sends nothing.
    const qsizetype before = server.requests().size();
    EXPECT_EQ(failureOf([&] { http->send(requestTo(server, "/stream"), &token); }),
              HttpTransportError::Kind::cancelled);
    EXPECT_EQ(server.requests().size(), before);

    // An exception of the caller's handler ends the exchange and is passed on.
    EXPECT_THROW(http->stream(requestTo(server, "/stream"),
                              [](const QByteArray &) { throw std::runtime_error("parse failure"); }),
                 std::runtime_error);
}

TEST_F(HttpTransportTest, RedirectsAreAnswersAndCookiesAreNotKept)
{
    LoopbackHttpServer server;
    ScriptedReply redirect = ScriptedReply::text(302, "");
    redirect.withHeader("Location", server.url("/elsewhere")).withHeader("Set-Cookie", "session=abc; Path=/");
    server.setScript(ReplyScript().onPath("/moved", redirect).otherwise(ScriptedReply::text(200, "ok")));

    const HttpResponse moved = http->send(requestTo(server, "/moved"));
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(moved.header("Location"), server.url("/elsewhere"));
    EXPECT_EQ(http->send(requestTo(server, "/next")).status, 200);

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2) << "the redirect was not followed";
    EXPECT_TRUE(requests.at(1).header("Cookie").isEmpty());
}

TEST_F(HttpTransportTest, OnlyLiteralLoopbackAddressesBypassTheProxy)
{
    LoopbackHttpServer server;
    server.answerAlways(ScriptedReply::text(200, "direct"));
    // A proxy that refuses every connection: whatever goes through it fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    const QNetworkProxy previous = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), deadPort));

    EXPECT_EQ(http->send(requestTo(server, "/")).body, QByteArray("direct"));
    HttpRequest byName;
    byName.url = QUrl(QStringLiteral("http://localhost:%1/").arg(server.port()));
    EXPECT_EQ(failureOf([&] { http->send(byName); }), HttpTransportError::Kind::connection);
    QNetworkProxy::setApplicationProxy(previous);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpTransportTest, ErrorsAreFixedSentencesWithoutTheAddress)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/secret-path?token=abc").arg(closed.serverPort()));
    closed.close();
    try {
        http->send(request);
        ADD_FAILURE() << "nothing listens there";
    } catch (const HttpTransportError &error) {
        EXPECT_EQ(error.kind(), HttpTransportError::Kind::connection);
        EXPECT_STREQ(error.what(), "The server could not be reached.");
        EXPECT_EQ(error.host(), QStringLiteral("127.0.0.1"));
    }
}

class HttpTransportCertificateTest : public HttpTransportTest
{
protected:
    HttpRequest pinnedRequest(const QByteArray &path, std::optional<QByteArray> pinned)
    {
        HttpRequest request = requestTo(server, path, "POST");
        request.headers.append(HttpHeader{"Authorization", "Basic c2VjcmV0"});
        request.body = "password=s3cret";
        if (pinned)
            request.acceptUntrustedCertificate = [pinned](const QByteArray &fingerprint) {
                return fingerprint == *pinned;
            };
        return request;
    }

    QByteArray refusedFingerprint(const HttpRequest &request)
    {
        try {
            http->send(request);
        } catch (const HttpTransportError &error) {
            EXPECT_EQ(error.kind(), HttpTransportError::Kind::untrustedCertificate);
            return error.certificateFingerprint();
        }
        ADD_FAILURE() << "the certificate was accepted";
        return {};
    }

    TestCertificate first = TestCertificate::generate();
    TestCertificate second = TestCertificate::generate();
    LoopbackHttpServer server{first};
};

TEST_F(HttpTransportCertificateTest, AnUntrustedServerSeesNoRequestByteUnlessItsFingerprintIsConfirmed)
{
    server.answerAlways(ScriptedReply::text(200, "ok"));
    EXPECT_EQ(refusedFingerprint(pinnedRequest("/", std::nullopt)), first.sha256Fingerprint());
    EXPECT_EQ(refusedFingerprint(pinnedRequest("/", second.sha256Fingerprint())), first.sha256Fingerprint());
    EXPECT_TRUE(server.requests().isEmpty());

    EXPECT_EQ(http->send(pinnedRequest("/", first.sha256Fingerprint())).status, 200);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpTransportCertificateTest, AChangedCertificateOrAWithdrawnConfirmationIsAskedAgain)
{
    server.answerAlways(ScriptedReply::text(200, "ok"));
    const HttpRequest confirmed = pinnedRequest("/", first.sha256Fingerprint());
    EXPECT_EQ(http->send(confirmed).status, 200);

    // The server now shows another certificate on new connections.
    server.setCertificate(second);
    server.dropConnections();
    EXPECT_EQ(refusedFingerprint(confirmed), second.sha256Fingerprint());
    EXPECT_EQ(server.requests().size(), 1);

    // A kept-alive connection opened under a confirmation is not reused by a
    // request that no longer gives it.
    server.setCertificate(first);
    EXPECT_EQ(http->send(confirmed).status, 200);
    EXPECT_EQ(refusedFingerprint(pinnedRequest("/", std::nullopt)), first.sha256Fingerprint());
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
