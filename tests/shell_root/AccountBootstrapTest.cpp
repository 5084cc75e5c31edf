// Opening the account at start-up and the backup recovery after a failed
// launch.

#include "RootFixture.h"

#include "store/EmailStore.h"

#include <QDir>

namespace {

class AccountBootstrapTest : public RootStateTest
{
};

QString launchError(AppState &state)
{
    return state.navigation().launchErrorMessage().value_or(QString());
}

} // namespace

TEST_F(AccountBootstrapTest, AFreshDatabaseOpensOnAWorkerAndGoesToOnboarding)
{
    auto state = makeRootState();
    QFuture<void> done = state->accountBootstrap().bootstrap();
    // The opening status shows at once, before the worker returns.
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::loading(QStringLiteral("Opening your mailbox…")));
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));

    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::onboarding);
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::idle());
    EXPECT_FALSE(state->accountConnection().hasImported());
    EXPECT_FALSE(state->navigation().launchErrorMessage().has_value());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("account/mail.sqlite"))));
    EXPECT_NE(state->accountStore().current(), nullptr);
}

TEST_F(AccountBootstrapTest, ImportedMailGoesToTheMainInterfaceWithTheLocalMailboxStatus)
{
    auto state = makeRootState();
    openWith(*state, 42);
    QFuture<void> done = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));

    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::ready);
    EXPECT_TRUE(state->accountConnection().hasImported());
    EXPECT_EQ(state->mailSyncStatus().storedTotal(), 42);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::connected(QStringLiteral("Loaded local mailbox. Add account settings to sync.")));
    EXPECT_TRUE(state->accountBootstrap().hasLaunched());
}

TEST_F(AccountBootstrapTest, ASecondCallWhileOpeningOrAfterSuccessDoesNothing)
{
    auto state = makeRootState();
    openThroughGate(*state, 0);
    AccountBootstrap &bootstrap = state->accountBootstrap();
    QFuture<void> first = bootstrap.bootstrap();
    ASSERT_TRUE(gate.awaitEntry());

    QFuture<void> second = bootstrap.bootstrap();
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(bootstrap.isLaunching());
    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::launching);

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return first.isFinished(); }));
    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::onboarding);

    bootstrap.bootstrap();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(gate.calls(), 1);
}

TEST_F(AccountBootstrapTest, AFailedOpeningShowsItsErrorAndMayBeTriedAgain)
{
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("database disk image is malformed"));
    QFuture<void> failed = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return failed.isFinished(); }));

    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::launching);
    EXPECT_TRUE(launchError(*state).contains(QStringLiteral("database disk image is malformed")));
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::failed(launchError(*state)));
    EXPECT_FALSE(state->accountBootstrap().isLaunching());

    openWith(*state, 0);
    QFuture<void> retry = state->accountBootstrap().bootstrap();
    // A launch that starts clears the error.
    EXPECT_FALSE(state->navigation().launchErrorMessage().has_value());
    ASSERT_TRUE(waitUntil([&] { return retry.isFinished(); }));
    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::onboarding);
}

TEST_F(AccountBootstrapTest, AStateThatCouldNotBeSetUpFailsAtOnce)
{
    auto state = makeRootState(QStringLiteral("The account registry could not be read."));
    QFuture<void> done = state->accountBootstrap().bootstrap();
    EXPECT_TRUE(done.isFinished());
    EXPECT_EQ(launchError(*state), QStringLiteral("The account registry could not be read."));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("The account registry could not be read.")));
}

TEST_F(AccountBootstrapTest, AResultArrivingAfterTheSessionEndedChangesNothing)
{
    auto state = makeRootState();
    openThroughGate(*state, 7);
    QFuture<void> done = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(gate.awaitEntry());
    state->invalidateAccountSession();
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::launching);
    EXPECT_EQ(state->mailSyncStatus().storedTotal(), 0);
}

TEST_F(AccountBootstrapTest, RestoreWithoutAnyBackupReportsItAndKeepsTheDatabase)
{
    auto state = makeRootState();
    // A file that is not a database: opening fails.
    QDir().mkpath(path(QStringLiteral("account")));
    {
        QFile broken(path(QStringLiteral("account/mail.sqlite")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    QFuture<void> launch = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return launch.isFinished(); }));
    ASSERT_TRUE(state->navigation().launchErrorMessage().has_value());

    // Without a backup the worker can fail before the call returns, so the
    // restoring status is caught as it is set rather than read afterwards.
    QList<ConnectionStatus> statuses;
    QObject observer;
    state->accountConnection().status.onChanged(&observer, [&] { statuses.append(state->accountConnection().status()); });
    QFuture<void> restore = state->accountBootstrap().recoverLatestBackupAfterLaunchFailure();
    ASSERT_TRUE(waitUntil([&] { return restore.isFinished(); }));
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(), ConnectionStatus::loading(QStringLiteral("Restoring the latest verified backup…")));

    EXPECT_EQ(launchError(*state),
              QStringLiteral("Could not restore the latest backup: No verified backup is available for this account yet."));
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::failed(launchError(*state)));
    EXPECT_FALSE(state->accountBootstrap().isRestoringLocalBackup());
    QFile kept(path(QStringLiteral("account/mail.sqlite")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(4096, 'x'));
}

TEST_F(AccountBootstrapTest, ASecondRestoreWhileOneRunsIsIgnoredAndSuccessLaunchesAgain)
{
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("file is not a database"));
    QFuture<void> launch = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return launch.isFinished(); }));

    AccountBootstrap &bootstrap = state->accountBootstrap();
    bootstrap.restoreLatestBackup = [this](AccountStore &, const std::optional<TeamCollaborationWorkspaceBinding> &) {
        gate.pass();
    };
    QFuture<void> restore = bootstrap.recoverLatestBackupAfterLaunchFailure();
    ASSERT_TRUE(gate.awaitEntry());
    EXPECT_TRUE(bootstrap.isRestoringLocalBackup());
    // The launch error stays while the restore works.
    EXPECT_TRUE(state->navigation().launchErrorMessage().has_value());

    EXPECT_TRUE(bootstrap.recoverLatestBackupAfterLaunchFailure().isFinished());
    // A launch must not open the database while the restore replaces it.
    EXPECT_TRUE(bootstrap.bootstrap().isFinished());
    EXPECT_FALSE(bootstrap.isLaunching());

    openWith(*state, 3);
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return restore.isFinished(); }));
    EXPECT_EQ(gate.calls(), 1);
    EXPECT_FALSE(state->navigation().launchErrorMessage().has_value());
    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::ready);
    EXPECT_FALSE(bootstrap.isRestoringLocalBackup());
}

TEST_F(AccountBootstrapTest, ALaunchFailingAfterTheRestoreIsReportedAsARestoreFailure)
{
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("file is not a database"));
    QFuture<void> launch = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return launch.isFinished(); }));

    state->accountBootstrap().restoreLatestBackup = [](AccountStore &,
                                                       const std::optional<TeamCollaborationWorkspaceBinding> &) {};
    QFuture<void> restore = state->accountBootstrap().recoverLatestBackupAfterLaunchFailure();
    ASSERT_TRUE(waitUntil([&] { return restore.isFinished(); }));
    EXPECT_TRUE(launchError(*state).startsWith(QStringLiteral("Could not restore the latest backup: ")));
    EXPECT_TRUE(launchError(*state).contains(QStringLiteral("file is not a database")));
}

TEST_F(AccountBootstrapTest, TheDemoAccountHasNoRestore)
{
    isDemo = true;
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("broken"));
    QFuture<void> launch = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return launch.isFinished(); }));
    int restores = 0;
    state->accountBootstrap().restoreLatestBackup =
        [&restores](AccountStore &, const std::optional<TeamCollaborationWorkspaceBinding> &) { ++restores; };
    EXPECT_TRUE(state->accountBootstrap().recoverLatestBackupAfterLaunchFailure().isFinished());
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(restores, 0);
    EXPECT_FALSE(state->accountBootstrap().isRestoringLocalBackup());
}

TEST_F(AccountBootstrapTest, TheBundledDemoMailboxOpensIntoTheSpacesWithoutAnImport)
{
    isDemo = true;
    auto state = makeRootState();
    QFuture<void> done = state->accountBootstrap().bootstrap();
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));

    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::ready);
    EXPECT_TRUE(state->accountConnection().hasImported());
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::idle());
    EXPECT_FALSE(state->navigation().launchErrorMessage().has_value());
}
