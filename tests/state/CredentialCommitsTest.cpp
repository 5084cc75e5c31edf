#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "accounts/MailAccountProfile.h"
#include "collab/TeamPendingAcceptance.h"
#include "state/AccountConnectionState.h"
#include "state/AssistantSettingsState.h"
#include "state/CollaborationSessionState.h"
#include "state/CredentialState.h"
#include "state/NavigationState.h"
#include "state/SharedAIKeyAdoption.h"

#include <QSignalSpy>

namespace {

const QString kCredentialCommitsSharedKey = SharedAIKeyAdoption::sharedKeyAccount;
const QString kCredentialCommitsServer = QStringLiteral("https://lab.example.org");
const QString kToken = QStringLiteral("qxt_") + QString(64, u'4');
const QString kCredentialCommitsRecordToken = QStringLiteral("qxt_") + QString(64, u'5');

class CredentialCommitsTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        sessionServices = services;
    }

    QString mailAccount() const { return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(profile.id); }
    QString tokenAccount() const { return QStringLiteral("team-sync-token:") + MailAccountNames::lowerCaseID(profile.id); }
    QString acceptanceAccount() const
    {
        return QStringLiteral("team-sync-pending-acceptance:") + MailAccountNames::lowerCaseID(profile.id);
    }

    template<typename T>
    static T await(AppState &state, QFuture<T> future)
    {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        settleSecrets(state);
        return future.result();
    }
    static void await(AppState &state, QFuture<void> future)
    {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        settleSecrets(state);
    }

    int calls(const QString &operation, const QString &account = {}) const
    {
        int count = 0;
        for (const auto &call : backend->calls())
            count += call.operation == operation && (account.isEmpty() || call.account == account) ? 1 : 0;
        return count;
    }

    // A lab joined in this session whose token is not saved yet.
    void joinLabWithUnsavedToken(AppState &state, const QString &token)
    {
        CollaborationSessionState &team = state.collaborationSession();
        team.teamServerURL.set(kCredentialCommitsServer);
        team.teamWorkspaceID.set(QStringLiteral("ws-1"));
        team.teamMemberID.set(QStringLiteral("m-7"));
        team.teamWorkspaceName.set(QStringLiteral("Lind Lab"));
        state.credentials().assignLoaded([&] { team.teamToken.set(token); });
        team.teamUnpersistedInvitationID.set(QStringLiteral("inv-1"));
    }

    std::shared_ptr<RecordingSessionServices> services = std::make_shared<RecordingSessionServices>();
};

// ==== commitMailPassword ====

TEST_F(CredentialCommitsTest, ACommittedPasswordIsSavedBeforeItTakesEffect)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("old"), mailAccount()));
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    connection.authBlocked.set(true);
    backend->clearCalls();

    EXPECT_TRUE(await(*state, state->credentials().commitMailPassword(QStringLiteral("new"))));
    EXPECT_EQ(connection.password(), QStringLiteral("new"));
    EXPECT_EQ(storedSecret(mailAccount()), SecretReadOutcome::found(QStringLiteral("new")));
    EXPECT_EQ(calls(QStringLiteral("store"), mailAccount()), 1) << "written once, by the commit";
    EXPECT_FALSE(connection.authBlocked()) << "a new password lifts the sign-in block";

    // The same password again is written again but is no change.
    connection.authBlocked.set(true);
    backend->clearCalls();
    EXPECT_TRUE(await(*state, state->credentials().commitMailPassword(QStringLiteral("new"))));
    EXPECT_EQ(calls(QStringLiteral("store"), mailAccount()), 1);
    EXPECT_TRUE(connection.authBlocked());

    // An empty password deletes the item.
    EXPECT_TRUE(await(*state, state->credentials().commitMailPassword(QString())));
    EXPECT_EQ(connection.password(), QString());
    EXPECT_EQ(storedSecret(mailAccount()), SecretReadOutcome::missing());
}

TEST_F(CredentialCommitsTest, AFailedCommitKeepsThePreviousPasswordAndSaysWhere)
{
    struct Case
    {
        const char *name;
        QString typed;
        QString failingOperation;
        QString sentence;
    };
    const QList<Case> cases{
        {"write", QStringLiteral("new"), QStringLiteral("store"),
         QStringLiteral("Could not save the password to the system keyring. The previous saved password was kept.")},
        {"delete", QString(), QStringLiteral("remove"),
         QStringLiteral("Could not remove the password from the system keyring. The previous saved password was "
                        "kept.")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        backend->setScript({});
        ASSERT_TRUE(storage->setPassword(QStringLiteral("old"), mailAccount()));
        auto state = makeState();
        failKeyring(test.failingOperation);
        EXPECT_FALSE(await(*state, state->credentials().commitMailPassword(test.typed)));
        EXPECT_EQ(state->accountConnection().password(), QStringLiteral("old"));
        EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::failed(test.sentence));
        EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::exchangePassword));
        backend->setScript({});
        EXPECT_EQ(storedSecret(mailAccount()), SecretReadOutcome::found(QStringLiteral("old")));

        // A later successful commit clears the failure.
        EXPECT_TRUE(await(*state, state->credentials().commitMailPassword(QStringLiteral("fixed"))));
        EXPECT_FALSE(state->credentials().failedSecretWrites.contains(SecretWriteKind::exchangePassword));
    }
}

TEST_F(CredentialCommitsTest, APasswordNeedsAUserNameAndADemoAccountStoresNothing)
{
    {
        registry->update([&] {
            MailAccountProfile changed = profile;
            changed.username.clear();
            return changed;
        }());
        auto state = makeState();
        backend->clearCalls();
        EXPECT_FALSE(await(*state, state->credentials().commitMailPassword(QStringLiteral("secret"))));
        EXPECT_EQ(state->accountConnection().status(),
                  ConnectionStatus::failed(QStringLiteral("Enter the mailbox username before saving its password.")));
        EXPECT_EQ(state->accountConnection().password(), QString());
        EXPECT_TRUE(backend->calls().isEmpty());
    }
    auto demo = makeState(true);
    backend->clearCalls();
    EXPECT_TRUE(await(*demo, demo->credentials().commitMailPassword(QStringLiteral("demo"))));
    EXPECT_EQ(demo->accountConnection().password(), QStringLiteral("demo"));
    EXPECT_TRUE(backend->calls().isEmpty());
}

// ==== The language-model key ====

TEST_F(CredentialCommitsTest, TheKeyStepRecordsTheMoveBeforeARemovalAndStopsWhenThatIsNotDurable)
{
    struct Case
    {
        const char *name;
        QString key;
        bool writeSucceeds;
        bool syncSucceeds;
        bool expected;
        QStringList expectedSteps;
        bool markerSet;
    };
    const QList<Case> cases{
        {"new key", QStringLiteral("sk-1"), true, true, true, {QStringLiteral("write"), QStringLiteral("sync")}, true},
        {"new key, sync fails", QStringLiteral("sk-1"), true, false, true,
         {QStringLiteral("write"), QStringLiteral("sync")}, true},
        {"write fails", QStringLiteral("sk-1"), false, true, false, {QStringLiteral("write")}, false},
        {"removal", QString(), true, true, true, {QStringLiteral("sync marker"), QStringLiteral("delete")}, true},
        {"removal, sync fails", QString(), true, false, false, {QStringLiteral("sync marker")}, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        UserDefaults shared = UserDefaults::atPath(path(QStringLiteral("shared-%1.json").arg(test.name)));
        QStringList steps;
        SharedAIKeyAdoption::KeyChangeOperations operations;
        operations.writeSecret = [&](const QString &, const QString &account) {
            EXPECT_EQ(account, kCredentialCommitsSharedKey);
            steps << QStringLiteral("write");
            return test.writeSucceeds;
        };
        operations.deleteSecret = [&](const QString &account) {
            EXPECT_EQ(account, kCredentialCommitsSharedKey);
            steps << QStringLiteral("delete");
            return true;
        };
        operations.synchronize = [&](const UserDefaults &defaults) {
            const bool marked = defaults.boolean(SharedAIKeyAdoption::migrationFinalizedKey) == true;
            steps << (marked && test.key.isEmpty() ? QStringLiteral("sync marker") : QStringLiteral("sync"));
            return test.syncSucceeds;
        };
        EXPECT_EQ(SharedAIKeyAdoption::persistSharedAIKeyChange(test.key, shared, operations), test.expected);
        EXPECT_EQ(steps, test.expectedSteps);
        EXPECT_EQ(shared.boolean(SharedAIKeyAdoption::migrationFinalizedKey).value_or(false), test.markerSet);
    }
}

TEST_F(CredentialCommitsTest, ARemovedKeyStaysRemovedAndOnlyANewKeyStartsANewEmbeddingSpace)
{
    const QString earlier = QStringLiteral("ai-api-key:") + MailAccountNames::lowerCaseID(profile.id);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-old"), earlier));
    auto state = makeState();
    AssistantSettingsState &settings = state->assistantSettings();
    ASSERT_EQ(settings.aiAPIKey(), QStringLiteral("sk-old")) << "promoted at start";
    const auto commit = [&](const QString &key) {
        std::optional<bool> saved;
        settings.commitAIAPIKey(key, [&](bool result) { saved = result; });
        EXPECT_TRUE(waitFor([&] { return saved.has_value(); }));
        settleSecrets(*state);
        return saved.value_or(false);
    };

    QString generation = settings.embeddingSpaceGeneration;
    EXPECT_TRUE(commit(QStringLiteral("sk-old")));
    EXPECT_EQ(settings.embeddingSpaceGeneration, generation) << "the same key is no new destination";
    EXPECT_TRUE(commit(QStringLiteral("sk-new")));
    EXPECT_NE(settings.embeddingSpaceGeneration, generation);

    // Removing the key: the earlier per-account item is still there, but a
    // re-read must not bring it back.
    accountSuite().remove(SharedAIKeyAdoption::promotedKey);
    sharedSuite().remove(SharedAIKeyAdoption::migrationFinalizedKey);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-old"), earlier));
    EXPECT_TRUE(commit(QString()));
    EXPECT_EQ(storedSecret(kCredentialCommitsSharedKey), SecretReadOutcome::missing());
    EXPECT_EQ(sharedSuite().boolean(SharedAIKeyAdoption::migrationFinalizedKey), true);
    await(*state, state->credentials().retryKeychainPassword(false));
    EXPECT_EQ(settings.aiAPIKey(), QString());
    EXPECT_EQ(storedSecret(kCredentialCommitsSharedKey), SecretReadOutcome::missing());
}

// ==== The lab token ====

TEST_F(CredentialCommitsTest, SavingAJoinedLabsTokenAgain)
{
    auto state = makeState();
    CollaborationSessionState &team = state->collaborationSession();
    CredentialState &credentials = state->credentials();

    // Nothing pending: the answer is whether a token is held.
    EXPECT_FALSE(await(*state, credentials.retryTeamTokenPersistence()));
    credentials.assignLoaded([&] { team.teamToken.set(kToken); });
    EXPECT_TRUE(await(*state, credentials.retryTeamTokenPersistence()));
    EXPECT_TRUE(services->calls.isEmpty());

    joinLabWithUnsavedToken(*state, kToken);
    failKeyring(QStringLiteral("store"));
    EXPECT_FALSE(await(*state, credentials.retryTeamTokenPersistence()));
    EXPECT_EQ(team.teamTestStatus(),
              ConnectionStatus::failed(QStringLiteral("Quorvex Lab joined the lab, but could not save its access "
                                                      "token. Keep Quorvex Lab open and try saving again.")));
    EXPECT_EQ(team.teamUnpersistedInvitationID(), QStringLiteral("inv-1"));
    EXPECT_EQ(team.teamToken(), kToken);
    EXPECT_TRUE(credentials.failedSecretWrites.contains(SecretWriteKind::teamToken));

    backend->setScript({});
    EXPECT_TRUE(await(*state, credentials.retryTeamTokenPersistence()));
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::found(kToken));
    EXPECT_EQ(team.teamUnpersistedInvitationID(), std::nullopt);
    EXPECT_EQ(team.teamTestStatus(), ConnectionStatus::connected(QStringLiteral("Lind Lab")));
    EXPECT_FALSE(credentials.failedSecretWrites.contains(SecretWriteKind::teamToken));
    EXPECT_EQ(services->calls, QStringList{QStringLiteral("startTeamSync(false)")});
}

TEST_F(CredentialCommitsTest, ALostTokenCannotBeSavedAndKeepsTheQuitRefused)
{
    auto state = makeState();
    CredentialState &credentials = state->credentials();
    NavigationState &navigation = state->navigation();

    // No invitation pending: quitting may go ahead even without a token.
    EXPECT_EQ(await(*state, credentials.teamAccessTerminationFailure()), std::nullopt);
    EXPECT_FALSE(navigation.showSettings());

    joinLabWithUnsavedToken(*state, QString());
    backend->clearCalls();
    const std::optional<QString> refusal = await(*state, credentials.teamAccessTerminationFailure());
    EXPECT_EQ(refusal, QStringLiteral("Quorvex Lab could not save the new lab access token. The app will stay open "
                                      "so you can retry in Settings → Collaboration."));
    EXPECT_EQ(state->collaborationSession().teamTestStatus(),
              ConnectionStatus::failed(QStringLiteral("Quorvex Lab cannot recover the lab access token in this "
                                                      "session. Ask a lab administrator for a new invitation.")));
    EXPECT_TRUE(navigation.showSettings());
    EXPECT_EQ(navigation.settingsSelectedPage(), SettingsPage::team);
    EXPECT_EQ(state->collaborationSession().teamUnpersistedInvitationID(), QStringLiteral("inv-1"));
    EXPECT_EQ(calls(QStringLiteral("store")), 0);

    // Once the token can be saved, quitting is allowed.
    joinLabWithUnsavedToken(*state, kToken);
    EXPECT_EQ(await(*state, credentials.teamAccessTerminationFailure()), std::nullopt);
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::found(kToken));
}

// ==== retryKeychainPassword ====

TEST_F(CredentialCommitsTest, ALockedKeyringLeavesThePasswordAndStartsNothing)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    auto state = makeState();
    QSignalSpy sync(&state->credentials(), &CredentialState::synchronisationRequested);
    failKeyring(QStringLiteral("lookup"));
    await(*state, state->credentials().retryKeychainPassword(true));
    EXPECT_TRUE(state->credentials().credentialsLocked());
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("saved"));
    EXPECT_FALSE(state->navigation().showSettings());
    EXPECT_EQ(sync.count(), 0);

    // The next run recomputes both flags from its own reads only.
    backend->setScript({});
    await(*state, state->credentials().retryKeychainPassword(true));
    EXPECT_FALSE(state->credentials().credentialsLocked());
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(sync.count(), 1);
}

TEST_F(CredentialCommitsTest, AMissingPasswordOpensTheSettingsInsteadOfSynchronising)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    auto state = makeState();
    state->credentials().failedSecretWrites.insert(SecretWriteKind::exchangePassword);
    ASSERT_TRUE(storage->deletePassword(mailAccount()));
    QSignalSpy sync(&state->credentials(), &CredentialState::synchronisationRequested);

    await(*state, state->credentials().retryKeychainPassword(true));
    EXPECT_EQ(state->accountConnection().password(), QString());
    EXPECT_FALSE(state->credentials().failedSecretWrites.contains(SecretWriteKind::exchangePassword));
    EXPECT_TRUE(state->navigation().showSettings());
    EXPECT_EQ(sync.count(), 0);
}

TEST_F(CredentialCommitsTest, NothingIsReadWithoutAUserNameOrAMailboxPasswordForMicrosoft365)
{
    registry->update([&] {
        MailAccountProfile changed = profile;
        changed.username.clear();
        return changed;
    }());
    {
        auto state = makeState();
        backend->clearCalls();
        await(*state, state->credentials().retryKeychainPassword(true));
        EXPECT_TRUE(backend->calls().isEmpty());
    }

    const MailAccountProfile graph = registry->create(
        QUuid::createUuid(), QStringLiteral("grace@example.org"), QString(), QStringLiteral("Exchange2013_SP1"),
        QStringLiteral("Automatic"), false, MailTransportKind::graph,
        QStringLiteral("0b8c1f8e-5a6d-4e3f-9a2b-1c2d3e4f5a6b"), true);
    profile = graph;
    auto state = makeState();
    backend->clearCalls();
    await(*state, state->credentials().retryKeychainPassword(false));
    EXPECT_EQ(calls(QStringLiteral("lookup"), mailAccount()), 0);
    EXPECT_GT(calls(QStringLiteral("lookup"), kCredentialCommitsSharedKey), 0);
    EXPECT_FALSE(state->navigation().showSettings()) << "no password is no missing password here";
}

TEST_F(CredentialCommitsTest, APendingAcceptanceSuppliesTheTokenOnlyForThisLabAndMember)
{
    struct Case
    {
        const char *name;
        QString server;
        QString workspace;
        QString member;
        QString expectedToken;
    };
    const QList<Case> cases{
        {"this lab and member", kCredentialCommitsServer, QStringLiteral("ws-1"), QStringLiteral("m-7"), kCredentialCommitsRecordToken},
        {"another server", QStringLiteral("https://other.example.org"), QStringLiteral("ws-1"),
         QStringLiteral("m-7"), QString()},
        {"another workspace", kCredentialCommitsServer, QStringLiteral("ws-2"), QStringLiteral("m-7"), QString()},
        {"another member", kCredentialCommitsServer, QStringLiteral("ws-1"), QStringLiteral("m-8"), QString()},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TeamPendingAcceptance record;
        record.serverURL = test.server;
        record.code = QStringLiteral("qxi_0123456789ab");
        record.preview.workspaceId = test.workspace;
        record.preview.workspaceName = QStringLiteral("Lind Lab");
        record.preview.role = QStringLiteral("member");
        record.displayName = QStringLiteral("Ada");
        record.email = QStringLiteral("ada@example.org");
        record.token = kCredentialCommitsRecordToken;
        record.acceptedWorkspaceID = test.workspace;
        record.acceptedMemberID = test.member;
        ASSERT_TRUE(TeamPendingAcceptance::decode(QString::fromUtf8(record.toJsonBytes())));
        ASSERT_TRUE(storage->setPassword(QString::fromUtf8(record.toJsonBytes()), acceptanceAccount()));
        ASSERT_TRUE(storage->deletePassword(tokenAccount()));

        auto state = makeState();
        CollaborationSessionState &team = state->collaborationSession();
        team.teamServerURL.set(kCredentialCommitsServer);
        team.teamWorkspaceID.set(QStringLiteral("ws-1"));
        team.teamMemberID.set(QStringLiteral("m-7"));
        state->credentials().assignLoaded([&] { team.teamToken.set(QStringLiteral("stale")); });
        services->calls.clear();
        await(*state, state->credentials().retryKeychainPassword(false));
        EXPECT_EQ(team.teamToken(), test.expectedToken);
        EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
        // A configured lab with every secret readable starts its sync.
        EXPECT_EQ(services->calls.contains(QStringLiteral("startTeamSync(false)")), !test.expectedToken.isEmpty());
    }
}

// ==== The first-run storage choice ====

TEST_F(CredentialCommitsTest, ChoosingTheModeInForceRereadsTheSecretsAndEndsTheQuestion)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    storage->preferences().remove(CredentialStorage::disclosureVersionKey);
    auto state = makeState();
    ASSERT_TRUE(state->requiresCredentialStorageDisclosure());
    ASSERT_EQ(state->accountConnection().password(), QString());
    backend->clearCalls();

    await(*state, state->credentials().completeCredentialStorageDisclosure(CredentialStorageMode::keychain, false));
    settleSecrets(*state);
    EXPECT_FALSE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("saved"));
    EXPECT_EQ(storage->preferences().integer(CredentialStorage::disclosureVersionKey), 1);
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
    EXPECT_EQ(calls(QStringLiteral("store")), 0) << "storage is not changed";

    // Once answered, a second answer does nothing.
    backend->clearCalls();
    await(*state, state->credentials().completeCredentialStorageDisclosure(CredentialStorageMode::appData, false));
    EXPECT_TRUE(backend->calls().isEmpty());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
}

} // namespace
