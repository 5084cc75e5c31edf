#include "LoopbackHttpServer.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Writes `request` on `socket` and reads until `complete` holds for what came
// back or the server closed the connection.
QByteArray exchangeRaw(QTcpSocket &socket, const QByteArray &request,
                       const std::function<bool(const QByteArray &)> &complete)
{
    socket.write(request);
    socket.flush();
    QByteArray answer;
    while (!complete(answer) && socket.state() == QAbstractSocket::ConnectedState) {
        if (!socket.waitForReadyRead(2000))
            break;
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

bool endsWithEmptyChunk(const QByteArray &answer)
{
    return answer.endsWith("0\r\n\r\n");
}

TEST(LoopbackHttpServer, RecordsRequestsAndAnswersByPathSoapActionAndCallNumber)
{
    LoopbackHttpServer server;
    server.setScript(ReplyScript()
                         .onPath("/first", ScriptedReply::text(200, "one"), 1)
                         .onPath("/first", ScriptedReply::text(200, "again"))
                         .onSoapAction("GetFolder", ScriptedReply::text(500, "fault")));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    auto hasBody = [](const QByteArray &expected) {
        return [expected](const QByteArray &answer) { return answer.endsWith(expected); };
    };
    EXPECT_TRUE(exchangeRaw(socket, "GET /first?x=1 HTTP/1.1\r\nHost: a\r\n\r\n", hasBody("one"))
                    .startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(exchangeRaw(socket, "GET /first HTTP/1.1\r\nHost: a\r\n\r\n", hasBody("again")).endsWith("again"));
    const QByteArray soap = "<s:Envelope><s:Body><m:GetFolder/></s:Body></s:Envelope>";
    EXPECT_TRUE(exchangeRaw(socket,
                            "POST /EWS HTTP/1.1\r\nContent-Length: " + QByteArray::number(soap.size()) + "\r\n\r\n"
                                + soap,
                            hasBody("fault"))
                    .startsWith("HTTP/1.1 500"));
    EXPECT_TRUE(exchangeRaw(socket, "GET /other HTTP/1.1\r\n\r\n", hasBody("not scripted")).startsWith("HTTP/1.1 404"));

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests.at(0).target, QByteArray("/first?x=1"));
    EXPECT_EQ(requests.at(0).path(), QByteArray("/first"));
    EXPECT_EQ(requests.at(0).header("host"), QByteArray("a"));
    EXPECT_EQ(requests.at(2).method, QByteArray("POST"));
    EXPECT_EQ(requests.at(2).body, soap);
    EXPECT_EQ(requests.at(2).soapAction(), QByteArray("GetFolder"));
    EXPECT_EQ(requests.at(3).call, 4);
    EXPECT_EQ(requests.at(3).connection, 1);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(LoopbackHttpServer, StreamsChunksAndCutsOrClosesAsScripted)
{
    LoopbackHttpServer server;
    server.setScript(ReplyScript()
                         .onPath("/events", ScriptedReply::events({"data: a\n\n", "data: b\n\n"}))
                         .onPath("/cut", [] {
                             ScriptedReply cut = ScriptedReply::text(200, "0123456789");
                             cut.cutAfterBodyBytes = 4;
                             return cut;
                         }())
                         .onPath("/gone", ScriptedReply::noAnswer()));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    const QByteArray events = exchangeRaw(socket, "GET /events HTTP/1.1\r\n\r\n", endsWithEmptyChunk);
    EXPECT_TRUE(events.contains("Transfer-Encoding: chunked\r\n"));
    EXPECT_TRUE(events.contains("Content-Type: text/event-stream\r\n"));
    EXPECT_TRUE(events.endsWith("\r\n\r\n9\r\ndata: a\n\n\r\n9\r\ndata: b\n\n\r\n0\r\n\r\n"));

    const QByteArray cut = exchangeRaw(socket, "GET /cut HTTP/1.1\r\n\r\n", [](const QByteArray &) { return false; });
    EXPECT_TRUE(cut.contains("Content-Length: 10\r\n"));
    EXPECT_TRUE(cut.endsWith("\r\n\r\n0123"));

    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(second.waitForConnected(2000));
    EXPECT_TRUE(exchangeRaw(second, "POST /gone HTTP/1.1\r\nContent-Length: 1\r\n\r\nx",
                            [](const QByteArray &) { return false; })
                    .isEmpty());
    EXPECT_EQ(server.requests().size(), 3) << "a request closed without answer is still recorded";
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST(LoopbackHttpServer, ServesTlsWithTheCertificateOfTheMoment)
{
    const TestCertificate first = TestCertificate::generate();
    const TestCertificate second = TestCertificate::generate();
    ASSERT_NE(first.sha256Fingerprint(), second.sha256Fingerprint());
    EXPECT_EQ(first.sha256Fingerprint().size(), 64);

    LoopbackHttpServer server(first);
    server.answerAlways(ScriptedReply::text(200, "secure"));
    EXPECT_TRUE(server.url("/x").startsWith("https://127.0.0.1:"));

    auto peerFingerprint = [&] {
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
        if (!socket.waitForEncrypted(5000))
            return QByteArray("no handshake");
        const QByteArray answer = exchangeRaw(socket, "GET / HTTP/1.1\r\n\r\n",
                                              [](const QByteArray &a) { return a.endsWith("secure"); });
        EXPECT_TRUE(answer.endsWith("secure"));
        return socket.peerCertificate().digest(QCryptographicHash::Sha256).toHex();
    };
    EXPECT_EQ(peerFingerprint(), first.sha256Fingerprint());
    server.setCertificate(second);
    EXPECT_EQ(peerFingerprint(), second.sha256Fingerprint());
    EXPECT_EQ(server.tlsHandshakeCount(), 2);
}

} // namespace
