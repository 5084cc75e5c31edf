#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "accounts/MailAccountProfile.h"
#include "state/AccountConnectionState.h"
#include "state/CollaborationSessionState.h"
#include "state/CredentialState.h"

namespace {

const QString kCollaborationSessionStateServer = QStringLiteral("https://lab.example.org");
const QString kStoredToken = QStringLiteral("qxt_") + QString(64, u'1');
const QString kCollaborationSessionStateRecordToken = QStringLiteral("qxt_") + QString(64, u'2');
const QString kNewToken = QStringLiteral("qxt_") + QString(64, u'3');

class CollaborationSessionStateTest : public AccountStateTest
{
protected:
    QString tokenAccount() const { return QStringLiteral("team-sync-token:") + MailAccountNames::lowerCaseID(profile.id); }
    QString acceptanceAccount() const
    {
        return QStringLiteral("team-sync-pending-acceptance:") + MailAccountNames::lowerCaseID(profile.id);
    }

    void storeSession(const QString &member = QStringLiteral("m-7"))
    {
        UserDefaults suite = accountSuite();
        suite.setString(QStringLiteral("teamServerURL"), kCollaborationSessionStateServer);
        suite.setString(QStringLiteral("teamWorkspaceID"), QStringLiteral("ws-1"));
        suite.setString(QStringLiteral("teamMemberID"), member);
        suite.setString(QStringLiteral("teamRole"), QStringLiteral("admin"));
    }

    static TeamPendingAcceptance acceptance(const QString &workspace, const QString &member)
    {
        TeamPendingAcceptance record;
        record.serverURL = kCollaborationSessionStateServer;
        record.code = QStringLiteral("qxi_0123456789ab");
        record.preview.workspaceId = workspace;
        record.preview.workspaceName = QStringLiteral("Lind Lab");
        record.preview.role = QStringLiteral("member");
        record.displayName = QStringLiteral("Ada");
        record.email = QStringLiteral("ada@example.org");
        record.token = kCollaborationSessionStateRecordToken;
        record.acceptedWorkspaceID = workspace;
        record.acceptedMemberID = member;
        return record;
    }

    int storeCalls(const QString &operation, const QString &account) const
    {
        int count = 0;
        for (const auto &call : backend->calls())
            count += call.operation == operation && call.account == account ? 1 : 0;
        return count;
    }

    // Runs an operation answering through a callback and waits for the answer.
    template<typename Answer, typename Start>
    static Answer await(AppState &state, Start start)
    {
        std::optional<Answer> answer;
        start([&answer](const Answer &value) { answer = value; });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        settleSecrets(state);
        return answer.value_or(Answer{});
    }
};

TEST_F(CollaborationSessionStateTest, RestoresTheSessionSettingsAndTheStoredToken)
{
    storeSession();
    ASSERT_TRUE(storage->setPassword(kStoredToken, tokenAccount()));
    auto state = makeState();
    const CollaborationSessionState &session = state->collaborationSession();
    EXPECT_EQ(session.teamServerURL(), kCollaborationSessionStateServer);
    EXPECT_EQ(session.teamRole(), QStringLiteral("admin"));
    EXPECT_EQ(session.teamWorkspaceName(), QString());
    EXPECT_EQ(session.teamToken(), kStoredToken);
    EXPECT_TRUE(session.isTeamConfigured());
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
}

struct AcceptanceCase
{
    const char *name;
    QString workspace;
    QString member;
    QString expectedToken;
};

class RestoringFromAnAcceptance : public CollaborationSessionStateTest,
                                  public testing::WithParamInterface<AcceptanceCase>
{
};

TEST_P(RestoringFromAnAcceptance, UsesOnlyARecordOfTheStoredSession)
{
    storeSession();
    const TeamPendingAcceptance record = acceptance(GetParam().workspace, GetParam().member);
    ASSERT_TRUE(storage->setPassword(QString::fromUtf8(record.toJsonBytes()), acceptanceAccount()));
    auto state = makeState();
    EXPECT_EQ(state->collaborationSession().teamToken(), GetParam().expectedToken);
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoringFromAnAcceptance,
                         testing::Values(AcceptanceCase{"matching", "ws-1", "m-7", kCollaborationSessionStateRecordToken},
                                         AcceptanceCase{"otherWorkspace", "ws-2", "m-7", QString()},
                                         AcceptanceCase{"otherMember", "ws-1", "m-8", QString()}),
                         [](const testing::TestParamInfo<AcceptanceCase> &info) { return std::string(info.param.name); });

TEST_F(CollaborationSessionStateTest, ADamagedAcceptanceLeavesNoTokenAndReportsTheStore)
{
    storeSession();
    ASSERT_TRUE(storage->setPassword(QStringLiteral("{not json"), acceptanceAccount()));
    auto state = makeState();
    EXPECT_EQ(state->collaborationSession().teamToken(), QString());
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
}

TEST_F(CollaborationSessionStateTest, EverySetWritesTheTokenAndAnEmptyOneDeletesIt)
{
    auto state = makeState();
    CollaborationSessionState &session = state->collaborationSession();
    session.teamToken.set(kNewToken);
    session.teamToken.set(kNewToken);
    settleSecrets(*state);
    EXPECT_EQ(storeCalls(QStringLiteral("store"), tokenAccount()), 2);
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::found(kNewToken));

    session.teamToken.set(QString());
    settleSecrets(*state);
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::missing());
    EXPECT_FALSE(state->credentials().failedSecretWrites.contains(SecretWriteKind::teamToken));
}

TEST_F(CollaborationSessionStateTest, AFailedDeleteKeepsTheStoredTokenAndSaysSo)
{
    ASSERT_TRUE(storage->setPassword(kStoredToken, tokenAccount()));
    auto state = makeState();
    CollaborationSessionState &session = state->collaborationSession();
    failKeyring(QStringLiteral("remove"));
    session.teamToken.set(QString());
    settleSecrets(*state);
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::teamToken));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral(
                  "Could not update the team token in the system keyring. The previous saved value was kept.")));
    EXPECT_EQ(session.teamToken(), QString());
    backend->setScript({});
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::found(kStoredToken));

    // A later successful write takes the token off the failed list.
    session.teamToken.set(kNewToken);
    settleSecrets(*state);
    EXPECT_FALSE(state->credentials().failedSecretWrites.contains(SecretWriteKind::teamToken));
}

TEST_F(CollaborationSessionStateTest, InstallingSavesOnceAndAdoptsTheToken)
{
    auto state = makeState();
    CollaborationSessionState &session = state->collaborationSession();
    backend->clearCalls();
    EXPECT_FALSE(await<bool>(*state, [&](auto done) { session.installTeamSessionToken(QString(), done); }));
    EXPECT_TRUE(backend->calls().isEmpty());

    EXPECT_TRUE(await<bool>(*state, [&](auto done) { session.installTeamSessionToken(kNewToken, done); }));
    EXPECT_EQ(session.teamToken(), kNewToken);
    EXPECT_EQ(storeCalls(QStringLiteral("store"), tokenAccount()), 1);

    failKeyring(QStringLiteral("store"));
    EXPECT_FALSE(await<bool>(*state, [&](auto done) { session.installTeamSessionToken(kCollaborationSessionStateRecordToken, done); }));
    EXPECT_EQ(session.teamToken(), kCollaborationSessionStateRecordToken);
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::teamToken));
}

TEST_F(CollaborationSessionStateTest, RemovingDeletesTokenAndAcceptanceUnlessATokenIsUnsaved)
{
    ASSERT_TRUE(storage->setPassword(kStoredToken, tokenAccount()));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("record"), acceptanceAccount()));
    auto state = makeState();
    CollaborationSessionState &session = state->collaborationSession();

    session.teamUnpersistedInvitationID.set(QStringLiteral("inv-1"));
    backend->clearCalls();
    EXPECT_FALSE(await<bool>(*state, [&](auto done) { session.removeTeamSessionTokenFromStorage(done); }));
    EXPECT_TRUE(backend->calls().isEmpty());
    EXPECT_EQ(session.teamToken(), kStoredToken);

    session.teamUnpersistedInvitationID.set(std::nullopt);
    failKeyring(QStringLiteral("remove"));
    EXPECT_FALSE(await<bool>(*state, [&](auto done) { session.removeTeamSessionTokenFromStorage(done); }));
    EXPECT_EQ(session.teamToken(), kStoredToken);
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::teamToken));

    backend->setScript({});
    EXPECT_TRUE(await<bool>(*state, [&](auto done) { session.removeTeamSessionTokenFromStorage(done); }));
    EXPECT_EQ(session.teamToken(), QString());
    EXPECT_FALSE(state->credentials().failedSecretWrites.contains(SecretWriteKind::teamToken));
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::missing());
    EXPECT_EQ(storedSecret(acceptanceAccount()), SecretReadOutcome::missing());
}

TEST_F(CollaborationSessionStateTest, DemoModeNeverTouchesTheSecretStore)
{
    auto state = makeState(true);
    CollaborationSessionState &session = state->collaborationSession();
    backend->clearCalls();
    session.teamToken.set(kNewToken);
    EXPECT_FALSE(await<bool>(*state, [&](auto done) { session.installTeamSessionToken(kCollaborationSessionStateRecordToken, done); }));
    EXPECT_FALSE(await<bool>(*state, [&](auto done) { session.removeTeamSessionTokenFromStorage(done); }));
    EXPECT_FALSE(await<bool>(*state, [&](auto done) {
        session.persistPendingTeamAcceptance(acceptance(QStringLiteral("ws-1"), QStringLiteral("m-7")), done);
    }));
    EXPECT_EQ(session.teamToken(), kNewToken);
    EXPECT_TRUE(backend->calls().isEmpty());
}

TEST_F(CollaborationSessionStateTest, TheSavedAcceptanceReadsBackOrExplainsWhyNot)
{
    auto state = makeState();
    CollaborationSessionState &session = state->collaborationSession();
    using Read = CollaborationSessionState::PendingAcceptanceRead;
    const auto read = [&] { return await<Read>(*state, [&](auto done) { session.pendingTeamAcceptance(done); }); };

    Read nothing = read();
    EXPECT_FALSE(nothing.acceptance);
    EXPECT_FALSE(nothing.error);

    const TeamPendingAcceptance record = acceptance(QStringLiteral("ws-1"), QStringLiteral("m-7"));
    EXPECT_TRUE(await<bool>(*state, [&](auto done) { session.persistPendingTeamAcceptance(record, done); }));
    EXPECT_EQ(read().acceptance, record);

    failKeyring(QStringLiteral("lookup"));
    const Read locked = read();
    ASSERT_TRUE(locked.error);
    EXPECT_EQ(locked.error->text(), QStringLiteral("Quorvex Lab could not read the saved invitation recovery record. "
                                                   "Unlock secret storage and try again."));

    backend->setScript({});
    ASSERT_TRUE(storage->setPassword(QStringLiteral("{}"), acceptanceAccount()));
    const Read damaged = read();
    ASSERT_TRUE(damaged.error);
    EXPECT_EQ(damaged.error->kind(), TeamSyncClientError::Kind::server);
    EXPECT_EQ(damaged.error->text(), QStringLiteral("The saved invitation recovery record is damaged. Restore secret "
                                                    "storage or remove the pending lab connection before trying again."));
}

TEST_F(CollaborationSessionStateTest, ARetryReadsTheTokenBackWithoutWritingItAndStartsTheSync)
{
    auto services = std::make_shared<RecordingSessionServices>();
    sessionServices = services;
    storeSession();
    failKeyring(QStringLiteral("lookup"));
    auto state = makeState();
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
    EXPECT_FALSE(state->collaborationSession().isTeamConfigured()) << "the token could not be read";
    backend->setScript({});
    ASSERT_TRUE(storage->setPassword(kStoredToken, tokenAccount()));
    backend->clearCalls();

    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(state->collaborationSession().teamToken(), kStoredToken);
    EXPECT_EQ(storeCalls(QStringLiteral("store"), tokenAccount()), 0);
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(services->calls, QStringList{QStringLiteral("startTeamSync(false)")})
        << "the lab that can authenticate again syncs, unforced";
}

} // namespace
