#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "LoopbackHttpServer.h"

#include "accounts/MailAccountProfile.h"
#include "domain/EWSError.h"
#include "ews/EWSClient.h"
#include "ews/ServerCertificatePins.h"
#include "state/AccountConnectionState.h"
#include "state/MailConnectionTest.h"
#include "state/MailViewState.h"

#include <QElapsedTimer>

namespace {

const QString kMailConnectionTestClientID = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

class MailConnectionTestTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        sessionServices = services;
    }

    std::unique_ptr<AppState> configuredState()
    {
        auto state = makeState();
        state->accountConnection().password.set(QStringLiteral("pw-1"));
        settleSecrets(*state);
        return state;
    }

    static void expectBothLines(AppState &state, const ConnectionStatus &expected)
    {
        EXPECT_EQ(state.accountConnection().status(), expected);
        EXPECT_EQ(state.accountConnection().mailTestStatus(), expected);
    }

    std::shared_ptr<RecordingSessionServices> services = std::make_shared<RecordingSessionServices>();
};

TEST_F(MailConnectionTestTest, TheDemoAccountIsNeverTested)
{
    auto state = makeState(true);
    awaitOrFail(state->mailConnectionTest().testMailConnection());
    expectBothLines(*state, ConnectionStatus::failed(
                                QStringLiteral("Mail connection tests are disabled for the offline demo account.")));
    EXPECT_TRUE(transports->ewsConfigurations.isEmpty());
}

TEST_F(MailConnectionTestTest, APassedTestReportsTheInboxWithAClientOfItsOwn)
{
    auto state = configuredState();
    AccountConnectionState &connection = state->accountConnection();
    const auto cached = std::dynamic_pointer_cast<InboxMailTransport>(connection.makeClient());
    ASSERT_TRUE(cached);
    connection.authBlocked.set(true);
    transports->holdEWSRequests = true;

    QFuture<void> test = state->mailConnectionTest().testMailConnection();
    expectBothLines(*state, ConnectionStatus::loading(QStringLiteral("Checking EWS mailbox...")));
    ASSERT_EQ(transports->ewsClients.size(), 2);
    const std::shared_ptr<InboxMailTransport> probe = transports->ewsClients.last();
    ASSERT_TRUE(waitFor([&] { return probe->gate.held() == 1; }));
    probe->gate.release();
    awaitOrFail(test);

    expectBothLines(*state, ConnectionStatus::connected(QStringLiteral("Mail connection OK - Inbox: 12 messages, 3 unread")));
    EXPECT_EQ(state->mailView().inboxInfo(),
              (EWSFolderInfo{QStringLiteral("Inbox"), 12, 3, QStringLiteral("inbox-id"), 0}));
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_EQ(probe->invalidations, 1) << "the test client's session ends with the test";
    EXPECT_EQ(connection.cachedEWSClient, cached);
    EXPECT_EQ(cached->fetches, 0);
    EXPECT_EQ(cached->invalidations, 0);
    EXPECT_FALSE(services->calls.contains(QStringLiteral("startAutoSync"))) << "not imported yet";

    connection.hasImported.set(true);
    transports->holdEWSRequests = false;
    awaitOrFail(state->mailConnectionTest().testMailConnection());
    EXPECT_EQ(services->calls.count(QStringLiteral("startAutoSync")), 1);
}

TEST_F(MailConnectionTestTest, OnlyARejectedSignInBlocksTheAccount)
{
    struct Row
    {
        const char *name;
        EWSError error;
        bool rejected;
    };
    const std::vector<Row> rows{
        {"http 401", EWSError::httpError(401, std::nullopt), true},
        {"authentication failed", EWSError::authenticationFailed(), true},
        {"sign-in expired", EWSError::signInExpired(QStringLiteral("token revoked")), true},
        {"http 503", EWSError::httpError(503, std::nullopt), false},
        {"response error", EWSError::responseError(QStringLiteral("ErrorFolderNotFound"), QStringLiteral("gone")), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        services->calls.clear();
        auto state = configuredState();
        // The block is stored with the account: start each row unblocked.
        state->accountConnection().authBlocked.set(false);
        transports->ewsInbox = [error = row.error]() -> EWSFolderInfo { throw error; };
        awaitOrFail(state->mailConnectionTest().testMailConnection());
        expectBothLines(*state, ConnectionStatus::failed(row.error.errorDescription()));
        EXPECT_EQ(state->accountConnection().authBlocked(), row.rejected);
        EXPECT_EQ(services->calls.contains(QStringLiteral("cancelSyncTasks")), row.rejected);
        EXPECT_FALSE(state->accountConnection().status().text().contains(QStringLiteral("pw-1")));
    }
}

TEST_F(MailConnectionTestTest, AServerRefusingEveryChallengeEndsAnAutomaticTestAtOnceWithFewRequests)
{
    // Every request is refused, offering Basic and a bare NTLM challenge.
    const TestCertificate certificate = TestCertificate::generate();
    LoopbackHttpServer server(certificate);
    ScriptedReply refusal = ScriptedReply::text(401, "Unauthorized");
    refusal.withHeader("WWW-Authenticate", "Basic realm=\"127.0.0.1\"").withHeader("WWW-Authenticate", "NTLM");
    server.answerAlways(refusal);

    auto state = configuredState();
    AccountConnectionState &connection = state->accountConnection();
    connection.serverURL.set(QString::fromLatin1(server.url("/EWS/Exchange.asmx")));
    connection.username.set(QStringLiteral("ada.lind@example.org"));
    connection.authMode.set(QStringLiteral("Automatic"));
    connection.acceptSelfSignedCertificates.set(true);
    settleSecrets(*state);

    // The client the state asks for, over the network with its confirmed
    // certificate.
    EWSClient::Configuration expected{QUrl(QString::fromLatin1(server.url("/EWS/Exchange.asmx"))),
                                      QStringLiteral("ada.lind@example.org"),
                                      QStringLiteral("pw-1"),
                                      connection.exchangeVersion(),
                                      QStringLiteral("Automatic"),
                                      true,
                                      MailAccountNames::lowerCaseID(profile.id)};
    auto pins = std::make_shared<ServerCertificatePins>(UserDefaults::atPath(path(QStringLiteral("pins.json"))));
    ASSERT_TRUE(pins->pin(expected.certificatePinNamespace, ServerCertificatePins::serverKey(expected.endpoint),
                          certificate.sha256Fingerprint()));
    transports->nextEWSClient = std::make_shared<EWSClient>(expected, pins);

    QElapsedTimer elapsed;
    elapsed.start();
    awaitOrFail(state->mailConnectionTest().testMailConnection());
    EXPECT_LT(elapsed.elapsed(), 3000);
    ASSERT_EQ(transports->ewsConfigurations.size(), 1);
    EXPECT_EQ(transports->ewsConfigurations.first(), expected);
    expectBothLines(*state, ConnectionStatus::failed(EWSError::httpError(401, std::nullopt).errorDescription()));
    EXPECT_TRUE(connection.authBlocked());
    EXPECT_LE(server.requests().size(), 4) << "the credentials were offered once";
}

TEST_F(MailConnectionTestTest, ASettingChangedDuringTheTestVoidsItsResult)
{
    auto state = configuredState();
    transports->holdEWSRequests = true;
    transports->ewsInbox = []() -> EWSFolderInfo { throw EWSError::httpError(401, std::nullopt); };

    QFuture<void> test = state->mailConnectionTest().testMailConnection();
    const std::shared_ptr<InboxMailTransport> probe = transports->ewsClients.last();
    ASSERT_TRUE(waitFor([&] { return probe->gate.held() == 1; }));
    state->accountConnection().password.set(QStringLiteral("pw-2"));
    settleSecrets(*state);
    probe->gate.release();
    awaitOrFail(test);

    expectBothLines(*state, ConnectionStatus::idle());
    EXPECT_FALSE(state->accountConnection().authBlocked());
    EXPECT_FALSE(state->mailView().inboxInfo().has_value());
}

TEST_F(MailConnectionTestTest, IncompleteOrInsecureSettingsFailWithoutARequest)
{
    {
        auto unconfigured = makeState();
        awaitOrFail(unconfigured->mailConnectionTest().testMailConnection());
        expectBothLines(*unconfigured, ConnectionStatus::failed(EWSError::notConfigured().errorDescription()));
    }
    auto state = configuredState();
    state->accountConnection().serverURL.set(QStringLiteral("http://mail.example.org/EWS/Exchange.asmx"));
    awaitOrFail(state->mailConnectionTest().testMailConnection());
    expectBothLines(*state, ConnectionStatus::failed(
                                EWSError::invalidURL(QStringLiteral("http://mail.example.org/EWS/Exchange.asmx"))
                                    .errorDescription()));
    EXPECT_EQ(state->accountConnection().serverURL(), QStringLiteral("http://mail.example.org/EWS/Exchange.asmx"));
    EXPECT_TRUE(transports->ewsConfigurations.isEmpty());
}

TEST_F(MailConnectionTestTest, TheMicrosoft365TestUsesTheAccountsClient)
{
    profile = registry->create(QUuid::createUuid(), QStringLiteral("ada@graph.example.org"), QString(),
                               QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                               MailTransportKind::graph, kMailConnectionTestClientID, true);
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    const std::shared_ptr<MailTransport> client = connection.makeClient();
    connection.authBlocked.set(true);
    connection.hasImported.set(true);

    ASSERT_EQ(transports->graphClients.size(), 1);
    // Held, so that the answer cannot arrive before the status is read.
    RequestGate &gate = transports->graphClients.first()->gate;
    gate.hold = true;
    QFuture<void> test = state->mailConnectionTest().testMailConnection();
    expectBothLines(*state, ConnectionStatus::loading(QStringLiteral("Checking Microsoft 365 mailbox\u2026")));
    ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
    gate.hold = false;
    gate.release();
    awaitOrFail(test);
    expectBothLines(*state, ConnectionStatus::connected(QStringLiteral("Mail connection OK - Inbox: 40 messages, 2 unread")));
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_FALSE(state->mailView().inboxInfo().has_value()) << "this test leaves the Inbox information alone";
    ASSERT_EQ(transports->graphClients.size(), 1);
    EXPECT_EQ(transports->graphClients.first()->fetches, 1);
    EXPECT_EQ(connection.cachedEWSClient, client);
    EXPECT_EQ(services->calls.count(QStringLiteral("startAutoSync")), 1);

    transports->graphClients.first()->inbox = []() -> EWSFolderInfo {
        throw EWSError::signInExpired(QStringLiteral("refresh token expired"));
    };
    awaitOrFail(state->mailConnectionTest().testMailConnection());
    EXPECT_TRUE(connection.authBlocked());
    expectBothLines(*state, ConnectionStatus::failed(
                                EWSError::signInExpired(QStringLiteral("refresh token expired")).errorDescription()));
}

} // namespace
