#include "domain/EWSError.h"
#include "ews/EWSClient.h"
#include "ews/EWSGetFolder.h"
#include "ews/ServerCertificatePins.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"
#include "state/MailConnectionTest.h"

#include "EWSTestSupport.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QByteArray kServerFingerprint = QByteArray(64, 'a');
const QByteArray kOtherFingerprint = QByteArray(64, 'b');

const QByteArray kInboxAnswer = ewsFixture("GetFolderInbox.xml");

// A server behind a self-signed certificate with kServerFingerprint: a
// request is "sent" (recorded and answered) only when the client accepts
// that certificate; otherwise the handshake fails before anything is sent.
class SelfSignedServer final : public HttpTransport
{
public:
    HttpResponse send(const HttpRequest &request, const CancellationToken *) override
    {
        if (untrusted && !(request.acceptUntrustedCertificate && request.acceptUntrustedCertificate(kServerFingerprint)))
            throw HttpTransportError(HttpTransportError::Kind::untrustedCertificate, request.url.host(),
                                     kServerFingerprint);
        std::lock_guard lock(m_mutex);
        m_sent.append(request);
        return answer;
    }

    QList<HttpRequest> sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

    bool untrusted = false;
    HttpResponse answer{200, {}, kInboxAnswer};

private:
    mutable std::mutex m_mutex;
    QList<HttpRequest> m_sent;
};

class EWSClientTest : public TempDirTest
{
protected:
    EWSClient::Configuration configuration(const QString &authMode = QStringLiteral("Basic")) const
    {
        return {QUrl(QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")),
                QStringLiteral("ada@example.org"),
                QStringLiteral("s3cret"),
                QStringLiteral("Exchange2013_SP1"),
                authMode,
                false,
                QStringLiteral("account-1")};
    }

    std::shared_ptr<ServerCertificatePins> pins()
    {
        return std::make_shared<ServerCertificatePins>(UserDefaults::atPath(path(QStringLiteral("pins.json"))));
    }

    std::shared_ptr<SelfSignedServer> server = std::make_shared<SelfSignedServer>();
};

TEST(EWSGetFolder, TheRequestEmbedsTheEscapedFolderElement)
{
    EXPECT_EQ(EWSGetFolder::requestBody(MailFolderRef::distinguished(QStringLiteral("inbox"))),
              QStringLiteral("<m:GetFolder>\n  <m:FolderShape>\n    <t:BaseShape>Default</t:BaseShape>\n"
                             "  </m:FolderShape>\n  <m:FolderIds><t:DistinguishedFolderId Id=\"inbox\"/></m:FolderIds>\n"
                             "</m:GetFolder>"));
    EXPECT_TRUE(EWSGetFolder::requestBody(MailFolderRef::folderId(QStringLiteral("a&b\"c")))
                    .contains(QStringLiteral("<m:FolderIds><t:FolderId Id=\"a&amp;b&quot;c\"/></m:FolderIds>")));
}

TEST(EWSGetFolder, AnswersAreReadIntoFolderInformationOrTypedErrors)
{
    EXPECT_EQ(EWSGetFolder::parseResponse(kInboxAnswer),
              (EWSFolderInfo{QStringLiteral("Posteingang & more"), 1204, 17, QStringLiteral("AQMk&inbox"), 3}));

    struct Row
    {
        const char *name;
        QByteArray body;
        EWSError::Kind kind;
        QString description;
    };
    const std::vector<Row> rows{
        {"response error",
         R"(<Envelope><Body><GetFolderResponseMessage ResponseClass="Error"><MessageText>The folder was not found.</MessageText><ResponseCode>ErrorFolderNotFound</ResponseCode></GetFolderResponseMessage></Body></Envelope>)",
         EWSError::Kind::responseError, QStringLiteral("EWS error ErrorFolderNotFound: The folder was not found.")},
        {"not xml", "<html><body>Login</body", EWSError::Kind::parseFailure, QString()},
        {"no folder",
         R"(<Envelope><GetFolderResponseMessage ResponseClass="Success"><Folders/></GetFolderResponseMessage></Envelope>)",
         EWSError::Kind::parseFailure, QString()},
        {"negative count",
         R"(<Envelope><GetFolderResponseMessage ResponseClass="Success"><Folders><Folder><TotalCount>-1</TotalCount></Folder></Folders></GetFolderResponseMessage></Envelope>)",
         EWSError::Kind::parseFailure, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            EWSGetFolder::parseResponse(row.body);
            ADD_FAILURE() << "expected an error";
        } catch (const EWSError &error) {
            EXPECT_EQ(error.kind(), row.kind);
            if (!row.description.isEmpty()) {
                EXPECT_EQ(error.errorDescription(), row.description);
            }
        }
    }
}

TEST_F(EWSClientTest, PasswordsAnswerChallengesOnlyInTheAcceptedModes)
{
    const QPair<QString, QString> credentials(QStringLiteral("ada@example.org"), QStringLiteral("s3cret"));
    for (const QString &mode : {QStringLiteral("Basic"), QStringLiteral("Automatic")}) {
        SCOPED_TRACE(mode.toStdString());
        EWSClient client(configuration(mode), pins(), server);
        EXPECT_EQ(onEWSWorker([&] { return client.fetchInboxInfo(); }).totalCount, 1204);
        const HttpRequest sent = server->sent().last();
        EXPECT_EQ(sent.method, QByteArray("POST"));
        EXPECT_EQ(sent.url, QUrl(QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")));
        EXPECT_TRUE(sent.body.contains("<t:DistinguishedFolderId Id=\"inbox\"/>"));
        const HttpResponse sentHeaders{0, sent.headers, {}};
        EXPECT_TRUE(sentHeaders.header("Authorization").isEmpty()) << "no password ahead of the challenge";
        EXPECT_EQ(sent.challengeCredentials, credentials);
    }

    // Any other mode answers no challenge, and a refusal is a failed sign-in.
    server->answer = HttpResponse{401, {}, "Unauthorized"};
    EWSClient other(configuration(QStringLiteral("Kerberos")), pins(), server);
    try {
        onEWSWorker([&] { return other.fetchInboxInfo(); });
        ADD_FAILURE() << "expected an error";
    } catch (const EWSError &error) {
        EXPECT_EQ(error.kind(), EWSError::Kind::authenticationFailed);
    }
    EXPECT_FALSE(server->sent().last().challengeCredentials.has_value());
}

TEST_F(EWSClientTest, HttpAnswersMapToTransportErrors)
{
    struct Row
    {
        const char *name;
        HttpResponse answer;
        EWSError::Kind kind;
        int status;
    };
    const std::vector<Row> rows{
        {"rejected", {401, {}, "Unauthorized"}, EWSError::Kind::httpError, 401},
        {"fault under 500",
         {500, {}, R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault><faultstring>Denied</faultstring></s:Fault></s:Body></s:Envelope>)"},
         EWSError::Kind::soapFault, 0},
        {"plain 503", {503, {}, "<html>busy</html>"}, EWSError::Kind::httpError, 503},
        {"500 with an empty fault",
         {500, {}, R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault><faultstring> </faultstring></s:Fault></s:Body></s:Envelope>)"},
         EWSError::Kind::httpError, 500},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server->answer = row.answer;
        EWSClient client(configuration(), pins(), server);
        try {
            onEWSWorker([&] { return client.fetchInboxInfo(); });
            ADD_FAILURE() << "expected an error";
        } catch (const EWSError &error) {
            EXPECT_EQ(error.kind(), row.kind);
            EXPECT_EQ(error.statusCode(), row.status);
            EXPECT_FALSE(error.errorDescription().contains(QStringLiteral("s3cret")));
        }
    }
}

TEST_F(EWSClientTest, CredentialsReachASelfSignedServerOnlyAfterItsCertificateWasConfirmed)
{
    server->untrusted = true;
    std::shared_ptr<ServerCertificatePins> confirmed = pins();
    EWSClient::Configuration config = configuration();

    // Without accepting self-signed certificates the handshake just fails.
    EXPECT_THROW(onEWSWorker([&] { return EWSClient(config, confirmed, server).fetchInboxInfo(); }), HttpTransportError);

    config.acceptSelfSignedCertificates = true;
    try {
        onEWSWorker([&] { return EWSClient(config, confirmed, server).fetchInboxInfo(); });
        ADD_FAILURE() << "the first probe must not pass";
    } catch (const ServerCertificateError &error) {
        EXPECT_EQ(error.fingerprint(), kServerFingerprint);
        EXPECT_EQ(error.server(), QStringLiteral("mail.example.org:443"));
        EXPECT_FALSE(error.differsFromConfirmed());
        EXPECT_TRUE(error.errorDescription().contains(ServerCertificateError::displayFingerprint(kServerFingerprint)));
    }
    EXPECT_TRUE(server->sent().isEmpty()) << "nothing, credentials included, was sent";

    // Another account's confirmation does not count.
    ASSERT_TRUE(confirmed->pin(QStringLiteral("account-2"), QStringLiteral("mail.example.org:443"), kServerFingerprint));
    EXPECT_THROW(onEWSWorker([&] { return EWSClient(config, confirmed, server).fetchInboxInfo(); }),
                 ServerCertificateError);

    ASSERT_TRUE(confirmed->pin(QStringLiteral("account-1"), QStringLiteral("mail.example.org:443"), kOtherFingerprint));
    try {
        onEWSWorker([&] { return EWSClient(config, confirmed, server).fetchInboxInfo(); });
        ADD_FAILURE() << "a changed certificate must not pass";
    } catch (const ServerCertificateError &error) {
        EXPECT_TRUE(error.differsFromConfirmed());
    }
    EXPECT_TRUE(server->sent().isEmpty());

    ASSERT_TRUE(confirmed->pin(QStringLiteral("account-1"), QStringLiteral("mail.example.org:443"), kServerFingerprint));
    EXPECT_EQ(onEWSWorker([&] { return EWSClient(config, confirmed, server).fetchInboxInfo(); }).unreadCount, 17);
    EXPECT_EQ(server->sent().size(), 1);
}

TEST_F(EWSClientTest, OnlySha256FingerprintsCanBeConfirmed)
{
    std::shared_ptr<ServerCertificatePins> store = pins();
    EXPECT_FALSE(store->pin(QStringLiteral("a"), QStringLiteral("h:443"), QByteArray(63, 'a')));
    EXPECT_FALSE(store->pin(QStringLiteral("a"), QStringLiteral("h:443"), QByteArray(64, 'A')));
    EXPECT_FALSE(store->pin(QStringLiteral("a"), QStringLiteral("h:443"), QByteArray(64, 'g')));
    EXPECT_FALSE(store->fingerprint(QStringLiteral("a"), QStringLiteral("h:443")).has_value());
    EXPECT_TRUE(store->pin(QStringLiteral("a"), QStringLiteral("h:443"), kServerFingerprint));
    EXPECT_EQ(ServerCertificatePins(UserDefaults::atPath(path(QStringLiteral("pins.json"))))
                  .fingerprint(QStringLiteral("a"), QStringLiteral("h:443")),
              std::optional<QByteArray>(kServerFingerprint))
        << "kept across launches";
    store->remove(QStringLiteral("a"), QStringLiteral("h:443"));
    EXPECT_FALSE(store->fingerprint(QStringLiteral("a"), QStringLiteral("h:443")).has_value());
}

TEST_F(EWSClientTest, AutomaticSignInOverTheNetworkAnswersNtlmOnceOnAConfirmedConnection)
{
    const TestCertificate certificate = TestCertificate::generate();
    LoopbackHttpServer exchange(certificate);
    exchange.requireAuthentication(LoopbackHttpServer::Authentication::ntlm);
    exchange.setScript(ReplyScript().onSoapAction("GetFolder", ScriptedReply::text(200, kInboxAnswer, "text/xml")));

    EWSClient::Configuration config = configuration(QStringLiteral("Automatic"));
    config.endpoint = QUrl(QString::fromLatin1(exchange.url("/EWS/Exchange.asmx")));
    config.acceptSelfSignedCertificates = true;
    std::shared_ptr<ServerCertificatePins> confirmed = pins();
    ASSERT_TRUE(confirmed->pin(QStringLiteral("account-1"), ServerCertificatePins::serverKey(config.endpoint),
                               certificate.sha256Fingerprint()));

    EWSClient client(config, confirmed);
    EXPECT_EQ(onEWSWorker([&] { return client.fetchInboxInfo(); }).totalCount, 1204);
    EXPECT_EQ(onEWSWorker([&] { return client.fetchFolderInfo(QStringLiteral("folder-7")); }).unreadCount, 17);
    EXPECT_EQ(exchange.ntlmNegotiations(), 1);
    EXPECT_EQ(exchange.tlsHandshakeCount(), 1);
    EXPECT_EQ(exchange.requests().last().soapAction(), QByteArray("GetFolder"));
}

TEST_F(EWSClientTest, AServerRefusingEveryChallengeGetsFewRequestsAndAnAuthenticationFailure)
{
    // Offering Basic and a bare NTLM challenge to every request, the opening
    // NTLM message included.
    const TestCertificate certificate = TestCertificate::generate();
    LoopbackHttpServer refusing(certificate);
    ScriptedReply refusal = ScriptedReply::text(401, "Unauthorized");
    refusal.withHeader("WWW-Authenticate", "Basic realm=\"mail.example.org\"").withHeader("WWW-Authenticate", "NTLM");
    refusing.answerAlways(refusal);

    EWSClient::Configuration config = configuration(QStringLiteral("Automatic"));
    config.endpoint = QUrl(QString::fromLatin1(refusing.url("/EWS/Exchange.asmx")));
    config.acceptSelfSignedCertificates = true;
    std::shared_ptr<ServerCertificatePins> confirmed = pins();
    ASSERT_TRUE(confirmed->pin(QStringLiteral("account-1"), ServerCertificatePins::serverKey(config.endpoint),
                               certificate.sha256Fingerprint()));
    EWSClient client(config, confirmed);
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        onEWSWorker([&] { return client.fetchInboxInfo(); });
        ADD_FAILURE() << "the server refuses every sign-in";
    } catch (const EWSError &error) {
        EXPECT_EQ(error.kind(), EWSError::Kind::httpError);
        EXPECT_EQ(error.statusCode(), 401);
        EXPECT_TRUE(MailConnectionTest::describe(std::current_exception()).startsWith(u"Authentication failed"));
        EXPECT_TRUE(MailConnectionTest::isAuthenticationFailure(std::current_exception()));
    }
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_LE(refusing.requests().size(), 4);
}

TEST_F(EWSClientTest, AnInvalidatedClientSendsNothingMore)
{
    EWSClient client(configuration(), pins(), server);
    client.invalidate();
    EXPECT_THROW(onEWSWorker([&] { return client.fetchInboxInfo(); }), CancellationError);
    EXPECT_TRUE(server->sent().isEmpty());
}

} // namespace
