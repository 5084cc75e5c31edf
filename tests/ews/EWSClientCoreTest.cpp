#include "accounts/MailTransportFactory.h"
#include "ews/EWSOrigin.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

#include "EWSLoopbackTest.h"

#include <QNetworkProxy>

namespace {

using std::chrono::milliseconds;

const QByteArray kCoreCreateItemAnswer = R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:CreateItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages><m:CreateItemResponseMessage ResponseClass="Success"><m:ResponseCode>NoError</m:ResponseCode>
<m:Items><t:Message><t:ItemId Id="new-1" ChangeKey="ck-1"/></t:Message></m:Items></m:CreateItemResponseMessage>
</m:ResponseMessages></m:CreateItemResponse></s:Body></s:Envelope>)";

const QString kCoreCreateItemBody = QStringLiteral("<m:CreateItem MessageDisposition=\"SaveOnly\"/>");

ScriptedReply busyFault(int backOffMilliseconds)
{
    return xmlReply(500, ewsFixture("ServerBusyFault.xml").replace("%BACKOFF%", QByteArray::number(backOffMilliseconds)));
}

// Clients of the stand-in speak Exchange 2010 SP2.
class EWSClientCoreTest : public EWSLoopbackTest
{
protected:
    EWSClientCoreTest()
        : EWSLoopbackTest(QStringLiteral("Exchange2010_SP2"))
    {
    }
};

TEST_F(EWSClientCoreTest, ARequestNamesItsActionInTheHeaderAndTheEnvelopeAndSendsNoPasswordAhead)
{
    server.requireAuthentication(LoopbackHttpServer::Authentication::basic, "ada@example.org", "s3cret");
    server.setScript(ReplyScript().onSoapAction("GetFolder", xmlReply(200, ewsFixture("GetFolderInbox.xml"))));
    auto client = makeClient();
    EXPECT_EQ(onEWSWorker([&] { return client->fetchInboxInfo(); }),
              (EWSFolderInfo{QStringLiteral("Posteingang & more"), 1204, 17, QStringLiteral("AQMk&inbox"), 3}));

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_GE(requests.size(), 2) << "the password answered the server's challenge";
    EXPECT_TRUE(requests.first().header("Authorization").isEmpty());
    const RecordedRequest &sent = requests.last();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.header("SOAPAction"),
              QByteArray("\"http://schemas.microsoft.com/exchange/services/2006/messages/GetFolder\""));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_TRUE(sent.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_TRUE(sent.body.contains("<t:RequestServerVersion Version=\"Exchange2010_SP2\"/>"));
    EXPECT_TRUE(sent.body.contains("xmlns:m=\"http://schemas.microsoft.com/exchange/services/2006/messages\""));
    EXPECT_TRUE(sent.body.contains("<m:FolderIds><t:DistinguishedFolderId Id=\"inbox\"/></m:FolderIds>"));
}

TEST_F(EWSClientCoreTest, AnUnencryptedEndpointFailsBeforeAnyTraffic)
{
    EWSClient::Configuration config = configuration();
    config.endpoint.setScheme(QStringLiteral("http"));
    auto client = makeClient(config);
    const EWSError error = ewsFailure([&] { client->sendOnce(QStringLiteral("CreateItem"), kCoreCreateItemBody); });
    EXPECT_EQ(error.kind(), EWSError::Kind::invalidURL);
    EXPECT_EQ(error.text(), config.endpoint.toString());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(EWSClientCoreTest, ThirtyWritesInAnyMinuteAndNoMore)
{
    server.setScript(ReplyScript()
                         .onSoapAction("CreateItem", xmlReply(200, kCoreCreateItemAnswer))
                         .onSoapAction("GetFolder", xmlReply(200, ewsFixture("GetFolderInbox.xml"))));
    auto client = makeClient();
    onEWSWorker([&] {
        for (int write = 0; write < EWSMutationBudget::limit; ++write)
            client->send(QStringLiteral("CreateItem"), kCoreCreateItemBody);
    });
    const EWSError refused = ewsFailure([&] { client->send(QStringLiteral("CreateItem"), kCoreCreateItemBody); });
    EXPECT_EQ(refused.kind(), EWSError::Kind::mutationLimitExceeded);
    EXPECT_EQ(refused.text(), QStringLiteral("CreateItem"));
    EXPECT_EQ(server.requests().size(), 30) << "the refused write was not sent";
    EXPECT_NO_THROW(onEWSWorker([&] { return client->fetchInboxInfo(); })) << "reads are never limited";

    clock->advance(std::chrono::seconds(60));
    EXPECT_EQ(ewsFailure([&] { client->send(QStringLiteral("UpdateFolder"), QString()); }).kind(),
              EWSError::Kind::mutationLimitExceeded)
        << "a write exactly a minute old still counts";
    clock->advance(milliseconds(1));
    EXPECT_NO_THROW(onEWSWorker([&] { return client->send(QStringLiteral("CreateItem"), kCoreCreateItemBody); }));
}

TEST_F(EWSClientCoreTest, AReadIsRepeatedOnceAfterATransientFailureAndAWriteNever)
{
    server.setScript(ReplyScript()
                         .onSoapAction("GetFolder", brokenAnswer(), 1)
                         .onSoapAction("GetFolder", xmlReply(200, ewsFixture("GetFolderInbox.xml")), 2)
                         .onSoapAction("FindItem", brokenAnswer())
                         .onSoapAction("CreateItem", brokenAnswer()));
    auto client = makeClient();
    EXPECT_EQ(onEWSWorker([&] { return client->fetchInboxInfo(); }).unreadCount, 17);
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{milliseconds(600)});

    EXPECT_THROW(onEWSWorker([&] { return client->send(QStringLiteral("FindItem"), QStringLiteral("<m:FindItem/>")); }),
                 HttpTransportError);
    EXPECT_EQ(clock->sleeps().size(), 2u);
    EXPECT_THROW(onEWSWorker([&] { return client->send(QStringLiteral("CreateItem"), kCoreCreateItemBody); }),
                 HttpTransportError);
    EXPECT_EQ(clock->sleeps().size(), 2u);

    const QHash<QByteArray, int> calls = callsByAction(server);
    EXPECT_EQ(calls.value("GetFolder"), 2);
    EXPECT_EQ(calls.value("FindItem"), 2) << "never a third attempt";
    EXPECT_EQ(calls.value("CreateItem"), 1) << "a write whose answer was lost is not sent again";
}

TEST_F(EWSClientCoreTest, ABusyServersShortBackOffIsWaitedOutOnceByReadsOnly)
{
    struct Row
    {
        const char *name;
        QByteArray action;
        ScriptedReply first;
        bool succeeds;
        std::vector<milliseconds> sleeps;
        EWSError::Kind kind;
    };
    const std::vector<Row> rows{
        {"fault", "GetFolder", busyFault(2400), true, {milliseconds(2400)}, EWSError::Kind::responseError},
        {"response message", "GetFolder", xmlReply(200, ewsFixture("GetFolderServerBusy.xml")), true,
         {milliseconds(2400)}, EWSError::Kind::responseError},
        {"a back-off beyond 15 s", "GetFolder", busyFault(20000), false, {}, EWSError::Kind::soapFault},
        {"a write", "CreateItem", busyFault(100), false, {}, EWSError::Kind::soapFault},
    };
    // A write's answer goes to its own parser, which judges each item.
    {
        server.setScript(ReplyScript().onSoapAction("MoveItem", xmlReply(200, ewsFixture("GetFolderServerBusy.xml"))));
        auto client = makeClient();
        EXPECT_EQ(onEWSWorker([&] { return client->send(QStringLiteral("MoveItem"), QStringLiteral("<m:MoveItem/>")); }),
                  ewsFixture("GetFolderServerBusy.xml"));
        EXPECT_EQ(server.requests().size(), 1);
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer busy(certificate());
        busy.setScript(ReplyScript()
                           .onSoapAction(row.action, row.first, 1)
                           .onSoapAction("GetFolder", xmlReply(200, ewsFixture("GetFolderInbox.xml")))
                           .onSoapAction("CreateItem", xmlReply(200, kCoreCreateItemAnswer)));
        clock = std::make_shared<FakeClock>();
        auto client = makeClient(configuration(busy));
        const auto call = [&] { return client->send(QString::fromLatin1(row.action), QStringLiteral("<m:Op/>")); };
        if (row.succeeds) {
            EXPECT_NO_THROW(onEWSWorker(call));
            EXPECT_EQ(busy.requests().size(), 2);
        } else {
            const EWSError error = ewsFailure(call);
            EXPECT_EQ(error.kind(), row.kind);
            EXPECT_TRUE(error.backOff().has_value()) << "the sync driver schedules it";
            EXPECT_EQ(busy.requests().size(), 1);
        }
        EXPECT_EQ(clock->sleeps(), row.sleeps);
    }
}

TEST_F(EWSClientCoreTest, InvalidatingDuringTheWaitEndsTheReadWithACancellation)
{
    server.setScript(ReplyScript().onSoapAction("GetFolder", brokenAnswer()));
    auto client = makeClient();
    clock->onSleep = [&](milliseconds) { client->invalidate(); };
    EXPECT_THROW(onEWSWorker([&] { return client->fetchInboxInfo(); }), CancellationError);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(EWSClientCoreTest, ErrorAnswersBecomeTypedErrors)
{
    QByteArray combining;
    for (int i = 0; i < 350; ++i)
        combining += "e\xcc\x81"; // e + U+0301: one user-perceived character
    struct Row
    {
        const char *name;
        ScriptedReply reply;
        EWSError::Kind kind;
        int status;
        std::optional<QString> text;
    };
    const std::vector<Row> rows{
        {"SOAP fault", xmlReply(500, ewsFixture("SchemaValidationFault.xml")), EWSError::Kind::soapFault, 0,
         QStringLiteral("The request failed schema validation.")},
        {"500 without fault text", xmlReply(500, "<Fault><faultstring> </faultstring></Fault>"),
         EWSError::Kind::httpError, 500, QStringLiteral("<Fault><faultstring> </faultstring></Fault>")},
        {"not UTF-8", ScriptedReply::text(503, "busy \xff\xfe"), EWSError::Kind::httpError, 503, std::nullopt},
        {"long body", ScriptedReply::text(502, combining), EWSError::Kind::httpError, 502,
         QString::fromUtf8(combining.left(900))},
        {"document type", xmlReply(200, ewsFixture("GetFolderWithDoctype.xml")), EWSError::Kind::parseFailure, 0,
         QStringLiteral("The response contains a document type declaration.")},
        {"truncated", xmlReply(200, ewsFixture("GetFolderTruncated.xml")), EWSError::Kind::parseFailure, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.answerAlways(row.reply);
        auto client = makeClient();
        const EWSError error = ewsFailure([&] { client->fetchInboxInfo(); });
        EXPECT_EQ(error.kind(), row.kind);
        EXPECT_EQ(error.statusCode(), row.status);
        if (row.kind == EWSError::Kind::httpError) {
            EXPECT_EQ(error.detail(), row.text);
        } else if (row.text) {
            EXPECT_EQ(error.text(), *row.text);
        }
    }
    EXPECT_TRUE(clock->sleeps().empty()) << "HTTP and parse failures are not repeated";
}

TEST_F(EWSClientCoreTest, OnlySameOriginRedirectsAreFollowed)
{
    const QByteArray port = QByteArray::number(server.port());
    struct Row
    {
        const char *name;
        QByteArray location;
        std::optional<int> refusedStatus;
    };
    const std::vector<Row> rows{
        {"relative", "/EWS/Moved.asmx", std::nullopt},
        {"absolute", "https://127.0.0.1:" + port + "/EWS/Moved.asmx", std::nullopt},
        {"another host", "https://localhost:" + port + "/EWS/Moved.asmx", 307},
        {"another scheme", "http://127.0.0.1:" + port + "/EWS/Moved.asmx", 307},
        {"another port", "https://127.0.0.1:1/EWS/Moved.asmx", 307},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedReply moved = ScriptedReply::text(307, "moved");
        moved.withHeader("Location", row.location);
        server.setScript(ReplyScript()
                             .onPath("/EWS/Exchange.asmx", moved)
                             .onPath("/EWS/Moved.asmx", xmlReply(200, ewsFixture("GetFolderInbox.xml"))));
        const int before = server.requests().size();
        auto client = makeClient();
        if (row.refusedStatus) {
            const EWSError error = ewsFailure([&] { client->fetchInboxInfo(); });
            EXPECT_EQ(error.kind(), EWSError::Kind::httpError);
            EXPECT_EQ(error.statusCode(), *row.refusedStatus);
            EXPECT_EQ(server.requests().size(), before + 1);
        } else {
            EXPECT_EQ(onEWSWorker([&] { return client->fetchInboxInfo(); }).totalCount, 1204);
            EXPECT_EQ(server.requests().last().path(), QByteArray("/EWS/Moved.asmx"));
        }
    }
}

TEST_F(EWSClientCoreTest, TheLatestChangeKeyIsReadWithAnIdOnlyGetItem)
{
    const QByteArray noChangeKey = R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:GetItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages><m:GetItemResponseMessage ResponseClass="Success"><m:ResponseCode>NoError</m:ResponseCode>
<m:Items><t:Message><t:ItemId Id="a&amp;b"/></t:Message></m:Items></m:GetItemResponseMessage>
</m:ResponseMessages></m:GetItemResponse></s:Body></s:Envelope>)";
    QByteArray withChangeKey = noChangeKey;
    withChangeKey.replace(R"(<t:ItemId Id="a&amp;b"/>)", R"(<t:ItemId Id="a&amp;b" ChangeKey="CQAAABYA"/>)");
    QByteArray notFound = ewsFixture("MoveItemMixed.xml");
    const QByteArray noItem = "<Envelope><GetItemResponseMessage ResponseClass=\"Success\"><ResponseCode>NoError"
                              "</ResponseCode><Items/></GetItemResponseMessage></Envelope>";
    server.setScript(ReplyScript()
                         .onSoapAction("GetItem", xmlReply(200, withChangeKey), 1)
                         .onSoapAction("GetItem", xmlReply(200, noChangeKey), 2)
                         .onSoapAction("GetItem", xmlReply(200, notFound), 3)
                         .onSoapAction("GetItem", xmlReply(200, noItem), 4));
    auto client = makeClient();
    EXPECT_EQ(onEWSWorker([&] { return client->latestChangeKey(QStringLiteral("a&b")); }), QStringLiteral("CQAAABYA"));
    const RecordedRequest sent = server.requests().first();
    EXPECT_TRUE(sent.body.contains("<t:BaseShape>IdOnly</t:BaseShape>"));
    EXPECT_TRUE(sent.body.contains("<t:ItemId Id=\"a&amp;b\"/>")) << "escaped, without a change key";
    EXPECT_EQ(onEWSWorker([&] { return client->latestChangeKey(QStringLiteral("a&b")); }), QString());
    const EWSError missing = ewsFailure([&] { client->latestChangeKey(QStringLiteral("gone")); });
    EXPECT_EQ(missing.code(), QStringLiteral("ErrorItemNotFound"));
    EXPECT_EQ(ewsFailure([&] { client->latestChangeKey(QStringLiteral("none")); }).text(),
              QStringLiteral("The response contained no item id."));
    EXPECT_EQ(server.requests().size(), 4) << "answers are not repeated";

    for (const char *code : {"ErrorStaleObject", "ErrorIrresolvableConflict", "ErrorInvalidChangeKey"})
        EXPECT_TRUE(EWSClient::staleChangeKeyCodes().contains(QLatin1String(code))) << code;
    for (const char *code : {"ErrorItemNotFound", "errorStaleObject", "ErrorStaleObject "})
        EXPECT_FALSE(EWSClient::staleChangeKeyCodes().contains(QLatin1String(code))) << code;
}

TEST_F(EWSClientCoreTest, AProxyThatAsksForASignInFailsTheRequestWithoutThePassword)
{
    // The endpoint is a name, so the request goes through the proxy, which
    // wants a sign-in for the tunnel.
    LoopbackHttpServer proxy;
    proxy.answerAlways(ScriptedReply::text(407, "sign in").withHeader("Proxy-Authenticate", "Basic realm=\"corp\""));
    const QNetworkProxy previous = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    EWSClient::Configuration config = configuration();
    config.endpoint = QUrl(QStringLiteral("https://mail.corp.test/EWS/Exchange.asmx"));
    auto client = makeClient(config);

    const EWSError error = ewsFailure([&] { client->fetchInboxInfo(); });
    QNetworkProxy::setApplicationProxy(previous);

    EXPECT_EQ(error.kind(), EWSError::Kind::authenticationFailed);
    const QList<RecordedRequest> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1) << "not repeated like a broken connection";
    EXPECT_EQ(requests.first().method, QByteArray("CONNECT"));
    EXPECT_TRUE(requests.first().header("Proxy-Authorization").isEmpty());
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(EWSClientCoreTest, TheApplicationsClientsWaitOnTheApplicationsClock)
{
    server.setScript(ReplyScript()
                         .onSoapAction("GetFolder", brokenAnswer(), 1)
                         .onSoapAction("GetFolder", xmlReply(200, ewsFixture("GetFolderInbox.xml")), 2));
    const std::shared_ptr<ServerCertificatePins> pins = certificatePins();
    const EWSClient::Configuration config = configuration();
    ASSERT_TRUE(confirmCertificate(*pins, config));
    const std::shared_ptr<MailTransport> client = MailTransportFactory::network(pins, clock)->makeEWSClient(config);

    EXPECT_EQ(onEWSWorker([&] { return client->fetchInboxInfo(); }).unreadCount, 17);
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{milliseconds(600)}) << "the retry waited on the given clock";
}

TEST(EWSOrigin, PortsAndOriginsCompareAsTheServerSeesThem)
{
    EXPECT_EQ(EWSOrigin::normalizedPort(-1, QStringLiteral("HTTPS")), 443);
    EXPECT_EQ(EWSOrigin::normalizedPort(0, QStringLiteral("http")), 80);
    EXPECT_EQ(EWSOrigin::normalizedPort(8443, QStringLiteral("https")), 8443);
    EXPECT_EQ(EWSOrigin::normalizedPort(-1, QString()), -1);

    const QUrl endpoint(QStringLiteral("https://Mail.Example.org/EWS/Exchange.asmx"));
    EXPECT_TRUE(EWSOrigin::isSameOrigin(endpoint, QUrl(QStringLiteral("https://mail.example.ORG:443/owa"))));
    EXPECT_FALSE(EWSOrigin::isSameOrigin(endpoint, QUrl(QStringLiteral("https://mail.example.org:8443/EWS"))));
    EXPECT_FALSE(EWSOrigin::isSameOrigin(endpoint, QUrl(QStringLiteral("http://mail.example.org/EWS"))));
    EXPECT_FALSE(EWSOrigin::isSameOrigin(endpoint, QUrl(QStringLiteral("/EWS/Exchange.asmx"))));
}

} // namespace
