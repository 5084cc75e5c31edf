#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "graph/GraphTokenStore.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AccountSwitching.h"
#include "state/GraphReauthentication.h"
#include "state/MailSyncStatusState.h"
#include "state/NavigationState.h"

namespace {

const QString kGraphReauthenticationClientID = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString kNewClientID = QStringLiteral("9a8b7c6d-1234-4abc-8def-0123456789ab");
using Outcome = GraphReauthenticationOutcome;

class GraphReauthenticationTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        sessionServices = services;
        ewsProfile = profile;
        profile = registry->create(QUuid::createUuid(), QStringLiteral("ada.lind@graph.example.org"), QString(),
                                   QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                   MailTransportKind::graph, kGraphReauthenticationClientID, true);
        graphSignIn->address = [](const QString &) { return QStringLiteral("Ada.Lind@Graph.example.org"); };
    }

    SecretReadOutcome refreshToken(const QString &clientID)
    {
        return storage->readPassword(GraphTokenStore::credentialAccount(profile.id, clientID));
    }

    std::shared_ptr<RecordingSessionServices> services = std::make_shared<RecordingSessionServices>();
    MailAccountProfile ewsProfile;
};

TEST_F(GraphReauthenticationTest, PreconditionsAreCheckedBeforeAnySignInWindow)
{
    struct Row
    {
        const char *name;
        std::function<void(AppState &)> arrange;
        QString clientID;
        bool exchangeAccount;
        QString expected;
    };
    const std::vector<Row> rows{
        {"exchange account", {}, kGraphReauthenticationClientID, true, QStringLiteral("This account does not use Microsoft 365 sign-in.")},
        {"syncing", [](AppState &s) { s.mailSyncStatus().isSyncing.set(true); }, kGraphReauthenticationClientID, false,
         QStringLiteral("Wait for the current account activity to finish first.")},
        {"account mutation", [](AppState &s) { s.mailSyncStatus().activeAccountMutationCount.set(1); }, kGraphReauthenticationClientID,
         false, QStringLiteral("Wait for the current account activity to finish first.")},
        {"invalid client id", {}, QStringLiteral("not-a-uuid"), false,
         QStringLiteral("Enter a valid Microsoft Entra Application (client) ID before signing in.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.exchangeAccount)
            std::swap(profile, ewsProfile);
        auto state = makeState();
        if (row.arrange)
            row.arrange(*state);
        EXPECT_EQ(await(state->graphReauthentication().reauthenticateGraphAccount(row.clientID)),
                  Outcome::failed(row.expected));
        if (row.exchangeAccount)
            std::swap(profile, ewsProfile);
    }
    EXPECT_TRUE(graphSignIn->signIns().isEmpty());
}

TEST_F(GraphReauthenticationTest, AnotherMailboxIsRefusedAndNothingIsStored)
{
    graphSignIn->address = [](const QString &) { return QStringLiteral("grace@graph.example.org"); };
    auto state = makeState();
    EXPECT_EQ(await(state->graphReauthentication().reauthenticateGraphAccount(QStringLiteral(" ") + kGraphReauthenticationClientID.toUpper())),
              Outcome::failed(QStringLiteral("That sign-in belongs to grace@graph.example.org, but this account is "
                                             "ada.lind@graph.example.org. The saved sign-in was not changed.")));
    EXPECT_EQ(graphSignIn->signIns(), QStringList{kGraphReauthenticationClientID}) << "the typed id is used in its canonical form";
    EXPECT_EQ(refreshToken(kGraphReauthenticationClientID).kind, SecretReadOutcome::Kind::missing);
}

TEST_F(GraphReauthenticationTest, TheSameRegistrationAdoptsTheTokensInPlace)
{
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    connection.authBlocked.set(true);
    state->navigation().launchPhase.set(LaunchPhase::onboarding);

    EXPECT_EQ(await(state->graphReauthentication().reauthenticateGraphAccount(kGraphReauthenticationClientID)), Outcome::reauthenticated());
    const SecretReadOutcome stored = refreshToken(kGraphReauthenticationClientID);
    EXPECT_EQ(stored.kind, SecretReadOutcome::Kind::found);
    EXPECT_EQ(stored.text, QStringLiteral("refresh-token"));
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_FALSE(state->accountSession().accountSwitchInProgress());
    EXPECT_FALSE(state->accountSession().requestedAccountSwitchID().has_value()) << "the account stays open";
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kGraphReauthenticationClientID);
    EXPECT_EQ(accountSuite().boolean(GraphReauthentication::continueAtIntelligenceKey), true);
}

TEST_F(GraphReauthenticationTest, ACancelledSignInChangesNothing)
{
    graphSignIn->reply = [](const QString &) -> GraphOAuth::TokenResponse {
        throw GraphOAuth::AuthError::signInCancelled();
    };
    auto state = makeState();
    EXPECT_EQ(await(state->graphReauthentication().reauthenticateGraphAccount(kNewClientID)), Outcome::cancelled());

    // The caller's own cancellation while the window is open.
    graphSignIn->reply = [](const QString &) {
        return GraphOAuth::TokenResponse{QStringLiteral("a"), QStringLiteral("r"), 3600};
    };
    auto cancel = std::make_shared<CancellationToken>();
    graphSignIn->gate.hold = true;
    QFuture<Outcome> running = state->graphReauthentication().reauthenticateGraphAccount(kNewClientID, cancel);
    ASSERT_TRUE(waitFor([&] { return graphSignIn->gate.held() == 1; }));
    cancel->cancel();
    graphSignIn->gate.release();
    EXPECT_EQ(await(running), Outcome::cancelled());

    EXPECT_EQ(refreshToken(kNewClientID).kind, SecretReadOutcome::Kind::missing);
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kGraphReauthenticationClientID);
    EXPECT_FALSE(registry->graphRegistrationTransition(profile.id).has_value());
}

TEST_F(GraphReauthenticationTest, ANewRegistrationIsCommittedAndTheAccountReopened)
{
    auto state = makeState();
    const auto client = std::dynamic_pointer_cast<GraphClient>(state->accountConnection().makeClient());
    ASSERT_TRUE(client);

    EXPECT_EQ(await(state->graphReauthentication().reauthenticateGraphAccount(kNewClientID)),
              Outcome::reauthenticated());
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kNewClientID);
    EXPECT_EQ(refreshToken(kNewClientID).kind, SecretReadOutcome::Kind::found);
    const std::optional<GraphRegistrationTransitionJournal> journal = registry->graphRegistrationTransition(profile.id);
    ASSERT_TRUE(journal) << "the entry stays until the reopened session cleans up";
    EXPECT_EQ(journal->previousClientID, kGraphReauthenticationClientID);
    EXPECT_EQ(journal->stagedClientID, kNewClientID);

    const auto &pending = state->accountSwitching().pendingGraphRegistrationTransition;
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->previousClientID, kGraphReauthenticationClientID);
    EXPECT_EQ(pending->stagedClientID, kNewClientID);
    EXPECT_EQ(pending->previousTokenStore, client->tokenStore());
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), std::optional<QUuid>(profile.id));
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
}

TEST_F(GraphReauthenticationTest, AStagedSignInThatCannotBeSavedIsRolledBack)
{
    auto state = makeState();
    failKeyring(QStringLiteral("store"));
    EXPECT_EQ(await(state->graphReauthentication().reauthenticateGraphAccount(kNewClientID)),
              Outcome::failed(QStringLiteral("Could not save the Microsoft sign-in in ") + state->credentials().storagePlace()
                              + QStringLiteral(".")));
    EXPECT_FALSE(registry->graphRegistrationTransition(profile.id).has_value());
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kGraphReauthenticationClientID);
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
    EXPECT_FALSE(state->accountSession().requestedAccountSwitchID().has_value());
}

TEST_F(GraphReauthenticationTest, ActivityStartedDuringSignInRemovesTheStagedSignIn)
{
    auto state = makeState();
    graphSignIn->gate.hold = true;
    QFuture<Outcome> running = state->graphReauthentication().reauthenticateGraphAccount(kNewClientID);
    ASSERT_TRUE(waitFor([&] { return graphSignIn->gate.held() == 1; }));
    state->mailSyncStatus().isSyncing.set(true);
    graphSignIn->gate.release();
    EXPECT_EQ(await(running),
              Outcome::failed(QStringLiteral("Wait for the current account activity to finish, then try again.")));
    EXPECT_EQ(refreshToken(kNewClientID).kind, SecretReadOutcome::Kind::missing);
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kGraphReauthenticationClientID);
}

class OnboardingConversionTest : public AccountStateTest
{
protected:
    // The untouched onboarding placeholder with its store open.
    std::unique_ptr<AppState> placeholder()
    {
        auto state = makeState();
        state->navigation().launchPhase.set(LaunchPhase::onboarding);
        // Opening the store needs nothing of the main thread, and its end
        // posts no event that waitFor could wake on.
        QtConcurrent::run([&state] { state->accountStore().ensure(); }).waitForFinished();
        return state;
    }
};

TEST_F(OnboardingConversionTest, OnlyTheUntouchedPlaceholderMayBecomeMicrosoft365)
{
    struct Row
    {
        const char *name;
        std::function<void(AppState &)> touch;
    };
    const std::vector<Row> rows{
        {"password entered", [](AppState &s) { s.accountConnection().password.restore(QStringLiteral("pw")); }},
        {"mailbox imported", [](AppState &s) { s.accountConnection().hasImported.set(true); }},
        {"not onboarding", [](AppState &s) { s.navigation().launchPhase.set(LaunchPhase::ready); }},
        {"credentials locked", [](AppState &s) { s.credentials().credentialsLocked.set(true); }},
        {"disclosure pending", [](AppState &s) { s.requiresCredentialStorageDisclosure.set(true); }},
        {"store closed", [](AppState &) {}},
    };
    {
        auto state = placeholder();
        EXPECT_TRUE(await(state->graphReauthentication().canConvertCurrentOnboardingProfileToGraph()));
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto state = std::string(row.name) == "store closed" ? makeState() : placeholder();
        state->navigation().launchPhase.set(LaunchPhase::onboarding);
        row.touch(*state);
        EXPECT_FALSE(await(state->graphReauthentication().canConvertCurrentOnboardingProfileToGraph()));
    }
}

} // namespace
