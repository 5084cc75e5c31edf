#include "AccountStateFixture.h"

#include "domain/EWSError.h"
#include "graph/GraphTokenStore.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSwitching.h"

#include <QSignalSpy>

namespace {

const QString kMailClientFactoryClientID = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString kOtherClientID = QStringLiteral("9a8b7c6d-1234-4abc-8def-0123456789ab");
const QString kEndpoint = QStringLiteral("https://mail.example.org/EWS/Exchange.asmx");

// Runs `call` and returns the EWSError it throws; fails the test when it
// throws nothing or something else.
template<typename Call>
std::optional<EWSError> ewsErrorOf(Call &&call)
{
    try {
        call();
    } catch (const EWSError &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "expected an EWSError";
    return std::nullopt;
}

class MailClientFactoryTest : public AccountStateTest
{
protected:
    // An Exchange account with every setting filled in.
    std::unique_ptr<AppState> configuredState()
    {
        auto state = makeState();
        state->accountConnection().password.set(QStringLiteral("pw-1"));
        settleSecrets(*state);
        return state;
    }

    // Makes the fixture's account a Microsoft 365 account of another mailbox.
    void useGraphAccount()
    {
        profile = registry->create(QUuid::createUuid(), QStringLiteral("ada@graph.example.org"), QString(),
                                   QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                   MailTransportKind::graph, kMailClientFactoryClientID, true);
    }
};

TEST_F(MailClientFactoryTest, UnchangedSettingsHandOutTheSameClient)
{
    auto state = configuredState();
    AccountConnectionState &connection = state->accountConnection();
    const std::shared_ptr<MailTransport> first = connection.makeClient();
    const std::shared_ptr<MailTransport> second = connection.makeClient();
    EXPECT_EQ(first, second);
    ASSERT_EQ(transports->ewsConfigurations.size(), 1) << "no second client (and network session) is built";

    const EWSClient::Configuration &config = transports->ewsConfigurations.first();
    EXPECT_EQ(config.endpoint, QUrl(kEndpoint));
    EXPECT_EQ(config.username, QStringLiteral("ada.lind@example.org"));
    EXPECT_EQ(config.password, QStringLiteral("pw-1"));
    EXPECT_EQ(config.exchangeVersion, QStringLiteral("Exchange2013"));
    EXPECT_EQ(config.authMode, QStringLiteral("Basic"));
    EXPECT_FALSE(config.acceptSelfSignedCertificates);
    EXPECT_EQ(config.certificatePinNamespace, profile.id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(connection.cachedEWSSignature,
              kEndpoint + QStringLiteral("\x1F" "ada.lind@example.org\x1F" "pw-1\x1F" "Exchange2013\x1F" "Basic\x1F" "false"));
}

TEST_F(MailClientFactoryTest, EveryConnectionSettingYieldsANewClientAndInvalidatesTheOldOnce)
{
    const std::vector<std::pair<const char *, std::function<void(AccountConnectionState &)>>> changes{
        {"self-signed", [](AccountConnectionState &c) { c.acceptSelfSignedCertificates.set(true); }},
        {"version", [](AccountConnectionState &c) { c.exchangeVersion.set(QStringLiteral("Exchange2010_SP2")); }},
        {"auth mode", [](AccountConnectionState &c) { c.authMode.set(QStringLiteral("Automatic")); }},
        {"password", [](AccountConnectionState &c) { c.password.set(QStringLiteral("pw-2")); }},
        // A signature that differs without a setting change (a refused save).
        {"stale signature", [](AccountConnectionState &c) { c.cachedEWSSignature = QStringLiteral("stale"); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        auto state = configuredState();
        AccountConnectionState &connection = state->accountConnection();
        const auto first = std::dynamic_pointer_cast<InboxMailTransport>(connection.makeClient());
        ASSERT_TRUE(first);
        change(connection);
        settleSecrets(*state);
        const std::shared_ptr<MailTransport> second = connection.makeClient();
        EXPECT_NE(second, first);
        EXPECT_EQ(first->invalidations, 1);
        EXPECT_EQ(connection.makeClient(), second);
    }
}

TEST_F(MailClientFactoryTest, AnAddressTypedWithoutSchemeIsStoredBackNormalisedOnce)
{
    auto state = configuredState();
    AccountConnectionState &connection = state->accountConnection();
    connection.serverURL.set(QStringLiteral("Mail.Example.org"));
    connection.authBlocked.set(false);

    const std::shared_ptr<MailTransport> client = connection.makeClient();
    EXPECT_EQ(connection.serverURL(), kEndpoint);
    EXPECT_EQ(registry->profile(profile.id)->serverURL, kEndpoint);

    QSignalSpy changed(connection.serverURL.notifier(), &PropertyNotifier::changed);
    EXPECT_EQ(connection.makeClient(), client);
    EXPECT_EQ(changed.count(), 0) << "an equal value is not assigned again";
}

TEST_F(MailClientFactoryTest, InsecureOrMalformedAddressesAreRefusedAndChangeNothing)
{
    struct Row
    {
        QString typed;
        QString expectedText;
    };
    const QList<Row> rows{
        {QStringLiteral("http://mail.example.org/EWS/Exchange.asmx"), QStringLiteral("http://mail.example.org/EWS/Exchange.asmx")},
        {QStringLiteral("http://mail.example.org"), QStringLiteral("http://mail.example.org/EWS/Exchange.asmx")},
        {QStringLiteral("https://ada:hunter2@mail.example.org"), QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")},
        {QStringLiteral("https:///EWS/Exchange.asmx"), QString()},
    };
    auto state = configuredState();
    AccountConnectionState &connection = state->accountConnection();
    const std::shared_ptr<MailTransport> cached = connection.makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        connection.serverURL.set(row.typed);
        connection.cachedEWSClient = cached;
        connection.cachedEWSSignature = QStringLiteral("kept");
        const int built = transports->ewsConfigurations.size();

        const std::optional<EWSError> error = ewsErrorOf([&] { connection.makeClient(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), EWSError::Kind::invalidURL);
        if (!row.expectedText.isEmpty()) {
            EXPECT_EQ(error->text(), row.expectedText);
        }
        EXPECT_FALSE(error->errorDescription().contains(QStringLiteral("hunter2")));
        EXPECT_EQ(connection.serverURL(), row.typed) << "the typed address stays as it was";
        EXPECT_EQ(transports->ewsConfigurations.size(), built);
        EXPECT_EQ(connection.cachedEWSClient, cached);
        EXPECT_EQ(connection.cachedEWSSignature, QStringLiteral("kept"));
    }
}

TEST_F(MailClientFactoryTest, ABlockedSignInIsRefusedUntilThePasswordChanges)
{
    auto state = configuredState();
    AccountConnectionState &connection = state->accountConnection();
    connection.authBlocked.set(true);

    const std::optional<EWSError> error = ewsErrorOf([&] { connection.makeClient(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EWSError::Kind::authSuspended);
    EXPECT_TRUE(connection.makeClient(true)) << "a caller may ignore the block";

    connection.password.set(QStringLiteral("pw-2"));
    settleSecrets(*state);
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_TRUE(connection.makeClient());
}

TEST_F(MailClientFactoryTest, AnEndedSessionGetsNoClientEvenWithOneCached)
{
    auto state = configuredState();
    ASSERT_TRUE(state->accountConnection().makeClient());
    state->invalidateAccountSession();
    EXPECT_THROW(state->accountConnection().makeClient(), CancellationError);
    EXPECT_THROW(state->accountConnection().makeClient(true), CancellationError);
}

TEST_F(MailClientFactoryTest, DemoAndUnconfiguredAccountsGetNoClient)
{
    {
        auto unconfigured = makeState(); // no password
        const std::optional<EWSError> error = ewsErrorOf([&] { unconfigured->accountConnection().makeClient(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), EWSError::Kind::notConfigured);
    }
    auto demo = makeState(true);
    demo->accountConnection().serverURL.set(kEndpoint);
    demo->accountConnection().password.set(QStringLiteral("pw"));
    const std::optional<EWSError> error = ewsErrorOf([&] { demo->accountConnection().makeClient(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EWSError::Kind::notConfigured);
    EXPECT_TRUE(transports->ewsConfigurations.isEmpty());
}

TEST_F(MailClientFactoryTest, AMicrosoft365AccountGetsOneGraphClientOnItsOwnTokenStore)
{
    useGraphAccount();
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    const std::shared_ptr<MailTransport> client = connection.makeClient();
    EXPECT_EQ(connection.makeClient(), client);
    ASSERT_EQ(transports->graphClients.size(), 1);

    const std::shared_ptr<FakeGraphClient> graph = transports->graphClients.first();
    EXPECT_EQ(graph, client);
    EXPECT_EQ(graph->accountID(), profile.id);
    EXPECT_EQ(graph->username(), QStringLiteral("ada@graph.example.org"));
    ASSERT_TRUE(graph->tokenStore());
    EXPECT_EQ(graph->tokenStore()->clientID(), kMailClientFactoryClientID);
    EXPECT_EQ(graph->tokenStore()->profileID(), profile.id);
    EXPECT_EQ(graph->tokenStore()->storageMode(), state->credentialStorageMode());
    EXPECT_EQ(connection.cachedEWSSignature, QStringLiteral("graph\x1F") + profile.id.toString(QUuid::WithoutBraces).toUpper()
                                                 + QStringLiteral("\x1F" "ada@graph.example.org\x1F") + kMailClientFactoryClientID);
    EXPECT_TRUE(transports->ewsConfigurations.isEmpty());
}

TEST_F(MailClientFactoryTest, ARetainedTokenStoreIsTakenOnlyForTheSameClientID)
{
    useGraphAccount();
    for (const bool matching : {true, false}) {
        SCOPED_TRACE(matching ? "matching" : "other client id");
        auto state = makeState();
        const QString retainedID = matching ? kMailClientFactoryClientID : kOtherClientID;
        auto retained = std::make_shared<GraphTokenStore>(profile.id, state->credentialStorageMode(), retainedID,
                                                          storage.get(), clock);
        state->accountSwitching().retainedGraphTokenStore = RetainedGraphTokenStore{retainedID, retained};

        state->accountConnection().makeClient();
        const std::shared_ptr<FakeGraphClient> graph = transports->graphClients.last();
        EXPECT_EQ(graph->tokenStore() == retained, matching);
        EXPECT_EQ(graph->tokenStore()->clientID(), kMailClientFactoryClientID);
        EXPECT_FALSE(state->accountSwitching().retainedGraphTokenStore.has_value());
    }
}

TEST_F(MailClientFactoryTest, AMicrosoft365AccountWithoutClientIDIsRefused)
{
    useGraphAccount();
    auto state = makeState();
    state->accountConnection().accountGraphClientID.reset();
    try {
        state->accountConnection().makeGraphClient();
        ADD_FAILURE() << "expected clientNotConfigured";
    } catch (const GraphOAuth::AuthError &error) {
        EXPECT_EQ(error.kind(), GraphOAuth::AuthError::Kind::clientNotConfigured);
    }
    EXPECT_TRUE(transports->graphClients.isEmpty());
}

} // namespace
