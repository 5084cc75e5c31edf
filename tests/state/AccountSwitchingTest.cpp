#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "accounts/GraphClientIDs.h"
#include "accounts/MailAccountProfile.h"
#include "graph/GraphTokenStore.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AccountSwitching.h"
#include "state/CollaborationSessionState.h"
#include "state/CollaborationSyncStatusState.h"
#include "state/MailSyncStatusState.h"
#include "state/MailViewState.h"
#include "state/NavigationState.h"

namespace {

class AccountSwitchingTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        sessionServices = services;
        other = addAccount(QStringLiteral("grace@example.org"));
    }

    static bool inProgress(AppState &state) { return state.accountSession().accountSwitchInProgress(); }
    static quint64 trainingRequests(AppState &state)
    {
        return state.classifierTraining().spamTrainingScheduler().requestedGeneration()
               + state.classifierTraining().actionTrainingScheduler().requestedGeneration();
    }

    std::shared_ptr<RecordingSessionServices> services = std::make_shared<RecordingSessionServices>();
    MailAccountProfile other;
};

TEST_F(AccountSwitchingTest, ARequestIsRefusedWhileSomethingElseRuns)
{
    struct Case
    {
        const char *name;
        std::function<void(AppState &)> arrange;
        QString sentence;
    };
    const QList<Case> cases{
        {"unsaved lab token",
         [](AppState &state) { state.collaborationSession().teamUnpersistedInvitationID.set(QStringLiteral("inv")); },
         QStringLiteral("Save the new lab access token before switching mail accounts.")},
        {"sync", [](AppState &state) { state.mailSyncStatus().isSyncing.set(true); },
         QStringLiteral("Wait for the current sync to finish, then switch accounts.")},
        {"mail mutation", [](AppState &state) { state.mailSyncStatus().activeMailMutationCount.set(1); },
         QStringLiteral("Wait for the current account action to finish, then switch accounts.")},
        {"account mutation", [](AppState &state) { state.mailSyncStatus().activeAccountMutationCount.set(1); },
         QStringLiteral("Wait for the current account action to finish, then switch accounts.")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        auto state = makeState();
        test.arrange(*state);
        state->accountSwitching().requestAccountSwitch(other.id);
        EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::failed(test.sentence));
        EXPECT_FALSE(inProgress(*state));
        EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), std::nullopt);
    }

    auto state = makeState();
    state->accountSwitching().requestAccountSwitch(QUuid::createUuid());
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("That mail account is no longer available.")));

    // While a switch is in progress a second request is ignored silently.
    state->accountConnection().status.set(ConnectionStatus::idle());
    state->accountSwitching().requestAccountSwitch(other.id);
    ASSERT_TRUE(inProgress(*state));
    state->mailSyncStatus().isSyncing.set(true);
    state->accountSwitching().requestAccountSwitch(profile.id);
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), other.id);
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::idle());
}

TEST_F(AccountSwitchingTest, TheOpenAccountIsReopenedOnlyWhenItsProfileChanged)
{
    auto state = makeState();
    AccountSwitching &switching = state->accountSwitching();

    // Letter case and surrounding white space of the user name do not count.
    MailAccountProfile changed = *registry->profile(profile.id);
    changed.username = QStringLiteral("Ada.Lind@Example.ORG");
    registry->update(changed);
    switching.requestAccountSwitch(profile.id);
    EXPECT_FALSE(inProgress(*state));
    EXPECT_TRUE(services->calls.isEmpty());

    changed.username = QStringLiteral("ada.lind2@example.org");
    registry->update(changed);
    switching.requestAccountSwitch(profile.id);
    EXPECT_TRUE(inProgress(*state));
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), profile.id);
    EXPECT_EQ(services->calls,
              (QStringList{QStringLiteral("unregisterHotKeys"), QStringLiteral("dismissQuickCapture")}));
}

TEST_F(AccountSwitchingTest, PreparationTearsTheSessionDownInOrder)
{
    auto state = makeState();
    services->autoSyncTaskExists = true;
    services->teamSyncAvailable = true;
    state->backgroundMailIntelligence().aiProcessingTask = std::make_shared<CancellationToken>();
    NavigationState &navigation = state->navigation();
    navigation.showSettings.set(true);
    navigation.showCommandPalette.set(true);
    state->accountSession().showAddAccount.set(true);
    state->mailView().replyComposeOutgoingID.set(QStringLiteral("out-1"));
    auto client = std::make_shared<DetailOnlyMailTransport>();
    state->accountConnection().cachedEWSClient = client;
    state->accountConnection().cachedEWSSignature = QStringLiteral("sig");

    state->accountSwitching().requestAccountSwitch(other.id);
    services->calls.clear();
    services->holdCall = QStringLiteral("stopTeamSync");
    const quint64 trainingBefore = trainingRequests(*state);
    QFuture<bool> prepared = state->accountSwitching().prepareForAccountSwitch();

    // Held in the middle: the session has ended before the sync loop stops,
    // and nothing after that step has run yet.
    ASSERT_TRUE(waitFor([&] { return services->isHolding(); }));
    EXPECT_FALSE(state->accountSessionBoundary().isActive);
    EXPECT_TRUE(navigation.showSettings());
    EXPECT_EQ(localModels->stops, 0);
    services->release();

    EXPECT_TRUE(await(prepared));
    const QString id = MailAccountNames::lowerCaseID(profile.id);
    EXPECT_EQ(services->calls,
              (QStringList{QStringLiteral("unregisterHotKeys"), QStringLiteral("stopClassifierTraining"),
                           QStringLiteral("suspendQuickCapture"), QStringLiteral("stopTeamReconfiguration"),
                           QStringLiteral("finalizeTriage"), QStringLiteral("stopTeamSync"),
                           QStringLiteral("clearWidgetSnapshot"), QStringLiteral("cancelSyncTasks"),
                           QStringLiteral("flushNotes"), QStringLiteral("cancelEventReminders ") + id,
                           QStringLiteral("cancelTodoReminders ") + id, QStringLiteral("clearAttachmentPreviews"),
                           QStringLiteral("clearBadge")}));
    EXPECT_EQ(localModels->stops, 1);
    EXPECT_TRUE(inProgress(*state));
    EXPECT_FALSE(navigation.showSettings());
    EXPECT_FALSE(navigation.showCommandPalette());
    EXPECT_FALSE(state->accountSession().showAddAccount());
    EXPECT_EQ(state->mailView().replyComposeOutgoingID(), std::nullopt);
    EXPECT_EQ(client->invalidations, 1);
    EXPECT_EQ(state->accountConnection().cachedEWSClient, nullptr);
    EXPECT_EQ(state->accountConnection().cachedEWSSignature, QString());
    EXPECT_TRUE(state->accountSwitching().resumeAutoSyncAfterFailedAccountSwitch);
    EXPECT_TRUE(state->accountSwitching().resumeAIAfterFailedAccountSwitch);
    EXPECT_TRUE(state->collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch);
    EXPECT_EQ(trainingRequests(*state), trainingBefore) << "a prepared switch schedules no training";
    EXPECT_THROW(state->accountConnection().makeClient(), CancellationError);

    // The new state could not be built: the old session comes back, with
    // what ran before.
    services->calls.clear();
    await(state->accountSwitching().accountSwitchFailed(QStringLiteral("The account could not be opened.")));
    EXPECT_TRUE(state->accountSessionBoundary().isActive);
    EXPECT_FALSE(inProgress(*state));
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), std::nullopt);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The account could not be opened.")));
    EXPECT_EQ(services->calls, (QStringList{QStringLiteral("startAutoSync"), QStringLiteral("startTeamSync(false)"),
                                            QStringLiteral("updateWidgetSnapshot")}));
    EXPECT_FALSE(state->accountSwitching().resumeAutoSyncAfterFailedAccountSwitch);
    EXPECT_FALSE(state->collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch);
}

TEST_F(AccountSwitchingTest, ARefusedPreparationWithdrawsTheRequestAndResumesTraining)
{
    auto state = makeState();
    state->accountSwitching().requestAccountSwitch(other.id);
    state->mailSyncStatus().isSyncing.set(true);
    services->calls.clear();
    const quint64 trainingBefore = trainingRequests(*state);

    EXPECT_FALSE(await(state->accountSwitching().prepareForAccountSwitch()));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Wait for the current sync to finish, then switch accounts.")));
    EXPECT_FALSE(inProgress(*state));
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), std::nullopt);
    EXPECT_TRUE(state->accountSessionBoundary().isActive);
    EXPECT_TRUE(services->calls.isEmpty()) << "nothing was torn down";
    EXPECT_EQ(trainingRequests(*state), trainingBefore + 2);
}

TEST_F(AccountSwitchingTest, WidgetsThatCannotBeClearedUndoThePreparation)
{
    auto state = makeState();
    services->autoSyncTaskExists = true;
    services->teamSyncAvailable = true;
    services->widgetFailure = QStringLiteral("the snapshot file is read-only");
    state->accountSwitching().requestAccountSwitch(other.id);
    services->calls.clear();
    const quint64 trainingBefore = trainingRequests(*state);

    EXPECT_FALSE(await(state->accountSwitching().prepareForAccountSwitch()));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Could not clear desktop widgets before switching accounts: the "
                                                      "snapshot file is read-only")));
    EXPECT_TRUE(state->accountSessionBoundary().isActive);
    EXPECT_FALSE(inProgress(*state));
    // The sync loop was stopped and starts again; automatic synchronisation
    // was never stopped and is left alone.
    EXPECT_EQ(services->calls.mid(services->calls.indexOf(QStringLiteral("clearWidgetSnapshot"))),
              (QStringList{QStringLiteral("clearWidgetSnapshot"), QStringLiteral("startTeamSync(false)")}));
    EXPECT_FALSE(services->calls.contains(QStringLiteral("cancelSyncTasks")));
    EXPECT_FALSE(state->accountSwitching().resumeAutoSyncAfterFailedAccountSwitch);
    EXPECT_EQ(trainingRequests(*state), trainingBefore + 2);
}

TEST_F(AccountSwitchingTest, DeletingTheDemoAccount)
{
    const MailAccountProfile demo = registry->createBundledDemoAccount(false);
    auto state = makeState();
    AccountSwitching &switching = state->accountSwitching();

    switching.requestDemoAccountDeletion(other.id);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The demo account is no longer available.")));
    state->mailSyncStatus().isSyncing.set(true);
    switching.requestDemoAccountDeletion(demo.id);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Wait for the current sync to finish, then delete the demo "
                                                      "account.")));
    state->mailSyncStatus().isSyncing.set(false);

    // The demo account is not the open one: the session is left alone.
    switching.requestDemoAccountDeletion(demo.id);
    EXPECT_TRUE(inProgress(*state));
    EXPECT_EQ(state->accountSession().requestedDemoAccountDeletionID(), demo.id);
    EXPECT_TRUE(services->calls.isEmpty()) << "hot keys and the panel stay";
    switching.resumeAutoSyncAfterFailedAccountSwitch = true;
    switching.demoAccountDeletionFailed(QStringLiteral("The registry could not be saved."), false);
    EXPECT_FALSE(inProgress(*state));
    EXPECT_EQ(state->accountSession().requestedDemoAccountDeletionID(), std::nullopt);
    EXPECT_TRUE(state->accountSessionBoundary().isActive);
    EXPECT_TRUE(services->calls.isEmpty()) << "nothing is resumed that was not stopped";
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The registry could not be saved.")));

    switching.requestDemoAccountDeletion(demo.id);
    switching.demoAccountDeletionFinished(std::nullopt);
    EXPECT_FALSE(inProgress(*state));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::connected(QStringLiteral("Demo account deleted. Your mail accounts were not changed.")));
    switching.demoAccountDeletionFinished(QStringLiteral("Permission denied"));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The demo account was removed, but some local sample files "
                                                      "could not be deleted: Permission denied")));
}

// ==== A Microsoft 365 account reopened under a new registration ====

class GraphRegistrationSwitchTest : public AccountSwitchingTest
{
protected:
    void SetUp() override
    {
        AccountSwitchingTest::SetUp();
        profile = registry->create(QUuid::createUuid(), QStringLiteral("grace.hopper@example.org"), QString(),
                                   QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                   MailTransportKind::graph, kPreviousClientID, true);
        ASSERT_TRUE(storage->setPassword(QStringLiteral("r-previous"), previousAccount()));
        ASSERT_TRUE(storage->setPassword(QStringLiteral("r-legacy"), legacyAccount()));
    }

    QString previousAccount() const { return GraphClientIDs::refreshTokenAccount(profile.id, kPreviousClientID); }
    QString stagedAccount() const { return GraphClientIDs::refreshTokenAccount(profile.id, kStagedClientID); }
    QString legacyAccount() const { return GraphClientIDs::legacyRefreshTokenAccount(profile.id); }

    // What the re-authentication leaves before it requests the switch: the
    // journal entry, the staged sign-in, the registry on the staged ID.
    void stageNewRegistration(AppState &state)
    {
        registry->beginGraphRegistrationTransition(profile.id, kPreviousClientID, kStagedClientID);
        ASSERT_TRUE(storage->setPassword(QStringLiteral("r-staged"), stagedAccount()));
        registry->updateGraphClientID(profile.id, kStagedClientID);
        previousStore = state.accountConnection().makeGraphTokenStore(kPreviousClientID);
        state.accountSwitching().pendingGraphRegistrationTransition
            = PendingGraphRegistrationTransition{kPreviousClientID, kStagedClientID, previousStore};
        state.accountSwitching().requestAccountSwitch(profile.id);
        ASSERT_TRUE(inProgress(state)) << "the changed client ID reopens the account";
        ASSERT_TRUE(await(state.accountSwitching().prepareForAccountSwitch()));
    }

    std::shared_ptr<GraphTokenStore> previousStore;
};

TEST_F(GraphRegistrationSwitchTest, AFailedSwitchRestoresThePreviousRegistration)
{
    auto state = makeState();
    stageNewRegistration(*state);

    await(state->accountSwitching().accountSwitchFailed(QStringLiteral("The account could not be opened.")));
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kPreviousClientID);
    EXPECT_EQ(storedSecret(previousAccount()), SecretReadOutcome::found(QStringLiteral("r-previous")));
    EXPECT_EQ(storedSecret(stagedAccount()), SecretReadOutcome::missing());
    EXPECT_EQ(registry->graphRegistrationTransition(profile.id), std::nullopt);
    EXPECT_EQ(state->accountSwitching().pendingGraphRegistrationTransition.has_value(), false);
    ASSERT_TRUE(state->accountSwitching().retainedGraphTokenStore);
    EXPECT_EQ(state->accountSwitching().retainedGraphTokenStore->clientID, kPreviousClientID);
    EXPECT_EQ(state->accountSwitching().retainedGraphTokenStore->tokenStore, previousStore);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The account could not be opened.")));
    EXPECT_TRUE(state->accountSessionBoundary().isActive);
}

TEST_F(GraphRegistrationSwitchTest, AStagedSignInThatCannotBeRemovedStaysJournalled)
{
    auto state = makeState();
    stageNewRegistration(*state);
    failKeyring(QStringLiteral("remove"));

    await(state->accountSwitching().accountSwitchFailed(QStringLiteral("The account could not be opened.")));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The account could not be opened. The staged Microsoft sign-in "
                                                      "could not be removed from the system keyring.")));
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kPreviousClientID);
    EXPECT_TRUE(registry->graphRegistrationTransition(profile.id)) << "left for the next start-up";
    backend->setScript({});
    EXPECT_EQ(storedSecret(previousAccount()), SecretReadOutcome::found(QStringLiteral("r-previous")));
}

TEST_F(GraphRegistrationSwitchTest, ASuccessfulSwitchRemovesThePreviousSignIns)
{
    auto state = makeState();
    stageNewRegistration(*state);

    await(state->accountSwitching().finishSuccessfulAccountSwitchCredentialCleanup());
    EXPECT_EQ(storedSecret(previousAccount()), SecretReadOutcome::missing());
    EXPECT_EQ(storedSecret(legacyAccount()), SecretReadOutcome::missing());
    EXPECT_EQ(storedSecret(stagedAccount()), SecretReadOutcome::found(QStringLiteral("r-staged")));
    EXPECT_EQ(registry->graphRegistrationTransition(profile.id), std::nullopt);
    EXPECT_FALSE(state->accountSwitching().pendingGraphRegistrationTransition);
}

TEST_F(GraphRegistrationSwitchTest, ACleanUpThatFailsFailsTheSwitchWithASecretStoreError)
{
    auto state = makeState();
    stageNewRegistration(*state);
    failKeyring(QStringLiteral("remove"));

    QFuture<void> cleanup = state->accountSwitching().finishSuccessfulAccountSwitchCredentialCleanup();
    ASSERT_TRUE(waitFor([&] { return cleanup.isFinished(); }));
    try {
        cleanup.waitForFinished();
        ADD_FAILURE() << "the clean-up reported success";
    } catch (const SecretStoreError &error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("The previous legacy Microsoft sign-in could not be removed from the system keyring."));
    }
    EXPECT_TRUE(registry->graphRegistrationTransition(profile.id));
    EXPECT_TRUE(state->accountSwitching().pendingGraphRegistrationTransition) << "the rollback still needs it";

    // The application then treats the switch as failed and rolls back.
    backend->setScript({});
    await(state->accountSwitching().accountSwitchFailed(QStringLiteral("The previous legacy Microsoft sign-in could "
                                                                      "not be removed from the system keyring.")));
    EXPECT_EQ(registry->profile(profile.id)->graphClientID, kPreviousClientID);
    EXPECT_EQ(storedSecret(previousAccount()), SecretReadOutcome::found(QStringLiteral("r-previous")));
    EXPECT_EQ(storedSecret(stagedAccount()), SecretReadOutcome::missing());
}

} // namespace
