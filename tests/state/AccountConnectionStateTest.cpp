#include "AccountStateFixture.h"

#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/CredentialState.h"
#include "state/MessageSummaryState.h"

#include <QSignalSpy>

namespace {

class AccountConnectionStateTest : public AccountStateTest
{
protected:
    // Saves connection settings in the registry as an earlier version may
    // have left them.
    void saveProfile(const QString &username, const QString &serverURL, const QString &exchangeVersion,
                     const QString &authMode)
    {
        MailAccountProfile changed = profile;
        changed.username = username;
        changed.serverURL = serverURL;
        changed.exchangeVersion = exchangeVersion;
        changed.authMode = authMode;
        registry->update(changed);
    }

    void approveMailbox(AppState &state)
    {
        state.assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
        state.assistantConsent().approveAIProcessing();
        ASSERT_TRUE(state.assistantConsent().aiProcessingApproved());
    }
};

struct ProfileCase
{
    const char *name;
    QString username;
    QString serverURL;
    QString exchangeVersion;
    QString authMode;
    QString expectedVersion;
    QString expectedAuthMode;
};

class RestoredProfile : public AccountConnectionStateTest, public ::testing::WithParamInterface<ProfileCase>
{
};

TEST_P(RestoredProfile, AcceptsOnlyKnownVersionsAndModes)
{
    const ProfileCase &row = GetParam();
    saveProfile(row.username, row.serverURL, row.exchangeVersion, row.authMode);
    auto state = makeState();
    EXPECT_EQ(state->accountConnection().username(), row.username);
    EXPECT_EQ(state->accountConnection().serverURL(), row.serverURL);
    EXPECT_EQ(state->accountConnection().exchangeVersion(), row.expectedVersion);
    EXPECT_EQ(state->accountConnection().authMode(), row.expectedAuthMode);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RestoredProfile,
    ::testing::Values(
        ProfileCase{"KnownValues", QStringLiteral("ada@example.org"), QStringLiteral("https://mail.example.org"),
                    QStringLiteral("Exchange2010_SP2"), QStringLiteral("Basic"), QStringLiteral("Exchange2010_SP2"),
                    QStringLiteral("Basic")},
        ProfileCase{"UnknownVersion", QStringLiteral("ada@example.org"), QStringLiteral("https://mail.example.org"),
                    QStringLiteral("Exchange2007"), QStringLiteral("NTLM"), QStringLiteral("Exchange2013_SP1"),
                    QStringLiteral("Automatic")},
        // A profile never configured starts with automatic sign-in whatever it holds.
        ProfileCase{"Unconfigured", QString(), QString(), QStringLiteral("Exchange2013"), QStringLiteral("Basic"),
                    QStringLiteral("Exchange2013"), QStringLiteral("Automatic")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccountConnectionStateTest, WritingSettingsAreRestoredFromTheAccountSuite)
{
    UserDefaults defaults = accountSuite();
    defaults.setString(AccountConnectionState::senderDisplayNameKey, QStringLiteral("Ada Lind"));
    defaults.setString(AccountConnectionState::mailSignatureKey, QStringLiteral("-- \nAda"));
    defaults.setInteger(AccountConnectionState::sendCountdownSecondsKey, 25);
    defaults.setBoolean(AccountConnectionState::authBlockedKey, true);
    {
        auto state = makeState();
        EXPECT_EQ(state->accountConnection().senderDisplayName(), QStringLiteral("Ada Lind"));
        EXPECT_EQ(state->accountConnection().mailSignature(), QStringLiteral("-- \nAda"));
        EXPECT_EQ(state->accountConnection().sendCountdownSeconds(), 25);
        EXPECT_TRUE(state->accountConnection().authBlocked());
    }

    // Values of another type read as their defaults.
    defaults.setString(AccountConnectionState::sendCountdownSecondsKey, QStringLiteral("25"));
    defaults.setNumber(AccountConnectionState::senderDisplayNameKey, 3);
    defaults.setString(AccountConnectionState::authBlockedKey, QStringLiteral("true"));
    auto state = makeState();
    EXPECT_EQ(state->accountConnection().sendCountdownSeconds(), 10);
    EXPECT_EQ(state->accountConnection().senderDisplayName(), QString());
    EXPECT_FALSE(state->accountConnection().authBlocked());

    state->accountConnection().sendCountdownSeconds.set(5);
    EXPECT_EQ(accountSuite().integer(AccountConnectionState::sendCountdownSecondsKey), 5);
}

TEST_F(AccountConnectionStateTest, TheSameServerAddressSavesAgainWithoutResettingTheConnection)
{
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    auto client = std::make_shared<DetailOnlyMailTransport>();
    connection.cachedEWSClient = client;
    connection.authBlocked.set(true);
    accountSuite().remove(AccountConnectionState::serverURLKey);
    QSignalSpy changed(connection.serverURL.notifier(), &PropertyNotifier::changed);

    connection.serverURL.set(connection.serverURL());
    EXPECT_EQ(accountSuite().string(AccountConnectionState::serverURLKey), profile.serverURL) << "saved again";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(connection.authBlocked());
    EXPECT_EQ(connection.cachedEWSClient, client);
    EXPECT_EQ(client->invalidations, 0);

    connection.serverURL.set(QStringLiteral("https://new.example.org/EWS/Exchange.asmx"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_EQ(connection.cachedEWSClient, nullptr);
    EXPECT_EQ(client->invalidations, 1);
    EXPECT_EQ(registry->profile(profile.id)->serverURL, QStringLiteral("https://new.example.org/EWS/Exchange.asmx"));
}

TEST_F(AccountConnectionStateTest, ANewPasswordResetsTheConnectionEvenWhenItCannotBeSaved)
{
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    auto client = std::make_shared<DetailOnlyMailTransport>();
    connection.cachedEWSClient = client;
    connection.cachedEWSSignature = QStringLiteral("signature");
    connection.authBlocked.set(true);
    connection.mailTestStatus.set(ConnectionStatus::loading(QStringLiteral("Testing...")));

    failKeyring(QStringLiteral("store"));
    connection.password.set(QStringLiteral("new secret"));
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_EQ(connection.cachedEWSClient, nullptr);
    EXPECT_EQ(connection.cachedEWSSignature, QString());
    EXPECT_EQ(client->invalidations, 1);
    EXPECT_EQ(connection.mailTestStatus(), ConnectionStatus::idle()) << "the running test no longer applies";
    settleSecrets(*state);
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::exchangePassword));
}

TEST_F(AccountConnectionStateTest, ARefusedProfileSaveSnapsBackToTheSavedValues)
{
    addAccount(QStringLiteral("grace@example.org"));
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    state->messageSummaries().summaries.set({{QStringLiteral("m1"), QStringLiteral("- kept")}});
    QSignalSpy changed(connection.username.notifier(), &PropertyNotifier::changed);

    connection.username.set(QStringLiteral("Grace@example.org"));
    EXPECT_EQ(connection.username(), QStringLiteral("ada.lind@example.org"));
    EXPECT_EQ(connection.status(), ConnectionStatus::failed(MailAccountRegistryError::duplicateUsername(
                                                                QStringLiteral("Grace@example.org"))
                                                                .localizedDescription()));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(registry->profile(profile.id)->username, QStringLiteral("ada.lind@example.org"));
    EXPECT_FALSE(accountSuite().contains(AccountConnectionState::usernameKey)) << "the suite keeps what it had";
    EXPECT_EQ(state->messageSummaries().summaries().size(), 1) << "no identity change took effect";
}

TEST_F(AccountConnectionStateTest, AUserNameDifferingOnlyInCaseKeepsTheAssistantState)
{
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    approveMailbox(*state);
    state->messageSummaries().summaries.set({{QStringLiteral("m1"), QStringLiteral("- kept")}});
    EWSFolderInfo inbox;
    inbox.displayName = QStringLiteral("Inbox");
    inbox.unreadCount = 3;
    state->mailView().inboxInfo.set(inbox);
    connection.authBlocked.set(true);
    auto client = std::make_shared<DetailOnlyMailTransport>();
    connection.cachedEWSClient = client;
    QSignalSpy identity(&connection, &AccountConnectionState::mailboxIdentityChanged);

    connection.username.set(QStringLiteral("  Ada.Lind@Example.org "));
    EXPECT_FALSE(connection.authBlocked());
    EXPECT_EQ(client->invalidations, 1);
    EXPECT_TRUE(state->assistantConsent().isAIEnabled());
    EXPECT_EQ(state->messageSummaries().summaries().size(), 1);
    EXPECT_EQ(state->mailView().inboxInfo(), inbox);
    EXPECT_EQ(identity.count(), 0);
    EXPECT_EQ(accountSuite().string(AccountConnectionState::usernameKey), QStringLiteral("  Ada.Lind@Example.org "));

    connection.username.set(QStringLiteral("ada.other@example.org"));
    EXPECT_FALSE(state->assistantConsent().aiProcessingApproved()) << "another mailbox was never approved";
    EXPECT_TRUE(state->messageSummaries().summaries().isEmpty());
    EXPECT_EQ(state->mailView().inboxInfo(), std::nullopt) << "the figures were another mailbox's";
    EXPECT_EQ(identity.count(), 1);
}

TEST_F(AccountConnectionStateTest, AUserNameOfAnotherMailboxThanTheArchiveOwnerIsReported)
{
    auto state = makeState();
    state->accountSession().archiveOwnerMailbox.set(QStringLiteral("ada.lind@example.org"));
    state->accountConnection().username.set(QStringLiteral("grace@example.org"));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(state->accountSession().archiveOwnerMismatchMessage()));
}

TEST_F(AccountConnectionStateTest, ConfigurationNeedsWhatTheTransportNeeds)
{
    auto exchange = makeState();
    EXPECT_FALSE(exchange->accountConnection().isConfigured()) << "no password yet";
    exchange->accountConnection().password.set(QStringLiteral("secret"));
    EXPECT_TRUE(exchange->accountConnection().isConfigured());
    exchange.reset();

    profile = registry->create(QUuid::createUuid(), QStringLiteral("grace@example.org"), QString(),
                               QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                               MailTransportKind::graph, MailAccountNames::lowerCaseID(QUuid::createUuid()), true);
    auto graph = makeState();
    EXPECT_EQ(graph->accountConnection().password(), QString()) << "a Graph account has no mailbox password";
    EXPECT_TRUE(graph->accountConnection().isConfigured());
}

TEST_F(AccountConnectionStateTest, TheSenderNameFallsBackToTheAddress)
{
    auto state = makeState();
    state->accountConnection().senderDisplayName.set(QStringLiteral("  Dr. Ada Lind\n"));
    EXPECT_EQ(state->accountConnection().effectiveSenderName(), QStringLiteral("Dr. Ada Lind"));
    state.reset();

    auto demo = makeState(true);
    EXPECT_EQ(demo->accountConnection().username(), AccountConnectionState::demoMailboxAddress);
    EXPECT_EQ(demo->accountConnection().effectiveSenderName(), AccountConnectionState::demoSenderName);
}

TEST_F(AccountConnectionStateTest, ADemoAccountSavesNothingAndReadsNoSecret)
{
    backend->clearCalls();
    auto state = makeState(true);
    state->accountConnection().serverURL.set(QStringLiteral("https://elsewhere.example.org"));
    state->accountConnection().password.set(QStringLiteral("secret"));
    settleSecrets(*state);
    EXPECT_TRUE(backend->calls().isEmpty());
    EXPECT_EQ(registry->profile(profile.id)->serverURL, profile.serverURL);
}

} // namespace
