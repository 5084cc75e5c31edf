#include "state/AccountBootstrap.h"

#include "domain/EWSError.h"
#include "platform/GuardedContinuation.h"
#include "state/AccountStore.h"
#include "state/AppState.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

const QString AccountBootstrap::openingStatusText = QStringLiteral("Opening your mailbox…");
const QString AccountBootstrap::loadingStatusText = QStringLiteral("Loading your mailbox…");
const QString AccountBootstrap::restoringStatusText = QStringLiteral("Restoring the latest verified backup…");
const QString AccountBootstrap::restoreFailurePrefix = QStringLiteral("Could not restore the latest backup: ");
const QString AccountBootstrap::unconfiguredStatusText =
    QStringLiteral("Loaded local mailbox. Add account settings to sync.");

namespace {

QString describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TeamCollaborationWorkspaceBindingError &error) {
        return error.localizedDescription();
    } catch (...) {
        return StoreTask::describe(std::current_exception());
    }
}

AccountBootstrap::StoreSnapshot openAccountStore(AccountStore &accountStore)
{
    const std::shared_ptr<EmailStore> store = accountStore.ensure();
    AccountBootstrap::StoreSnapshot snapshot;
    snapshot.storedTotal = store->counts().total;
    snapshot.inboxWasSynced = store->syncState(QStringLiteral("inbox")).has_value();
    snapshot.startupBackupWarning = store->startupBackupWarning();
    return snapshot;
}

// Runs `then` once `future` ended, whether it succeeded or not, while `owner` lives.
template<typename Then>
void whenFinished(QFuture<void> future, QObject *owner, Then then)
{
    future.then(Continuation::host(), Continuation::guarded(owner, [then = std::move(then)](QFuture<void>) mutable {
        then();
    }));
}

} // namespace

AccountBootstrap::AccountBootstrap(AppState &state)
    : m_state(state)
{
    const std::shared_ptr<Clock> clock = state.sharedClock();
    openStore = openAccountStore;
    restoreLatestBackup = [clock](AccountStore &accountStore,
                                  const std::optional<TeamCollaborationWorkspaceBinding> &expected) {
        if (EmailStore::backupFiles(accountStore.databasePath()).isEmpty())
            throw std::runtime_error("No verified backup is available for this account yet.");
        // A store that opened (the launch failed later) restores through its
        // own connection and keeps a pre-restore snapshot; a database that
        // cannot be opened is moved aside and the backup put in its place.
        if (const std::shared_ptr<EmailStore> open = accountStore.current())
            open->restoreLatestBackup(expected);
        else
            EmailStore::recoverLatestBackup(accountStore.databasePath(), expected, clock);
    };
    // Add-on work must not overlap a restore.
    m_state.addonOperations().reactions.isRestoringLocalBackup = [this] { return isRestoringLocalBackup(); };
}

AccountBootstrap::~AccountBootstrap()
{
    m_state.addonOperations().reactions.isRestoringLocalBackup = nullptr;
}

QFuture<void> AccountBootstrap::bootstrap()
{
    if (m_launching || m_launched || isRestoringLocalBackup())
        return QtFuture::makeReadyFuture();
    NavigationState &navigation = m_state.navigation();
    AccountConnectionState &connection = m_state.accountConnection();
    if (const std::optional<QString> &error = m_state.accountInitializationError()) {
        failLaunch(*error);
        return QtFuture::makeReadyFuture();
    }

    m_launching = true;
    navigation.launchErrorMessage.set(std::nullopt);
    connection.status.set(ConnectionStatus::loading(openingStatusText));

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    QtConcurrent::run([accountStore = m_state.accountStore().shared(), open = openStore]() {
        OpenOutcome outcome;
        try {
            outcome.snapshot = open(*accountStore);
        } catch (...) {
            outcome.error = describeFailure(std::current_exception());
        }
        return outcome;
    }).then(Continuation::host(), Continuation::guarded(this, [this, session, promise](const OpenOutcome &outcome) {
        if (!m_state.isCurrentSession(session)) {
            // The account is being left: nothing applies any more.
            m_launching = false;
            promise->finish();
            return;
        }
        finishOpening(outcome, promise);
    }));
    return done;
}

void AccountBootstrap::finishOpening(const OpenOutcome &outcome, const std::shared_ptr<QPromise<void>> &promise)
{
    if (!outcome.snapshot) {
        failLaunch(outcome.error);
        promise->finish();
        return;
    }
    const StoreSnapshot &snapshot = *outcome.snapshot;
    AccountConnectionState &connection = m_state.accountConnection();
    m_state.mailSyncStatus().storedTotal.set(snapshot.storedTotal);
    // The demo mailbox is bundled with the application: there is nothing to
    // import before its spaces can show.
    connection.hasImported.set(snapshot.storedTotal > 0 || snapshot.inboxWasSynced || m_state.isDemo());

    if (!connection.hasImported()) {
        // Nothing imported yet: onboarding takes over, nothing is synchronised.
        connection.status.set(ConnectionStatus::idle());
        m_state.navigation().launchPhase.set(LaunchPhase::onboarding);
        finishLoading(snapshot.startupBackupWarning, promise);
        return;
    }

    connection.status.set(ConnectionStatus::loading(loadingStatusText));
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    const std::optional<QString> notice = snapshot.startupBackupWarning;
    whenFinished(m_state.mailSyncDriver().refreshCounts(), this, [this, session, notice, promise] {
        if (!m_state.isCurrentSession(session)) {
            m_launching = false;
            promise->finish();
            return;
        }
        whenFinished(m_state.mailSyncDriver().reloadEmails(), this, [this, session, notice, promise] {
            if (!m_state.isCurrentSession(session)) {
                m_launching = false;
                promise->finish();
                return;
            }
            AccountConnectionState &connection = m_state.accountConnection();
            m_state.navigation().launchPhase.set(LaunchPhase::ready);
            m_state.reviewQueueLoader().reloadReviewQueue(false);
            if (connection.isConfigured() && connection.authBlocked()) {
                connection.status.set(ConnectionStatus::failed(EWSError::authSuspended().errorDescription()));
            } else if (m_state.isDemo()) {
                // The demo account never reaches a server.
                connection.status.set(ConnectionStatus::idle());
            } else if (connection.isConfigured()) {
                // The synchronisation reports on the status line from here.
                connection.status.set(ConnectionStatus::idle());
                m_state.sessionServices().startAutoSync();
            } else {
                connection.status.set(ConnectionStatus::connected(unconfiguredStatusText));
            }
            finishLoading(notice, promise);
        });
    });
}

void AccountBootstrap::finishLoading(const std::optional<QString> &notice,
                                     const std::shared_ptr<QPromise<void>> &promise)
{
    m_launching = false;
    m_launched = true;
    // A warning left by opening (a skipped automatic backup) must not go
    // unseen, unless something more urgent already failed.
    AccountConnectionState &connection = m_state.accountConnection();
    if (notice && connection.status().kind() != ConnectionStatus::Kind::failed)
        connection.status.set(ConnectionStatus::failed(*notice));
    promise->finish();
}

void AccountBootstrap::failLaunch(const QString &description)
{
    m_launching = false;
    m_state.navigation().launchErrorMessage.set(description);
    m_state.accountConnection().status.set(ConnectionStatus::failed(description));
}

QFuture<void> AccountBootstrap::recoverLatestBackupAfterLaunchFailure()
{
    if (m_state.isDemo() || isRestoringLocalBackup() || m_launching)
        return QtFuture::makeReadyFuture();
    isRestoringLocalBackup.set(true);
    // The launch error stays on screen until the restore succeeded.
    m_state.accountConnection().status.set(ConnectionStatus::loading(restoringStatusText));

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    QtConcurrent::run([accountStore = m_state.accountStore().shared(), restore = restoreLatestBackup,
                       expected = expectedTeamWorkspace()]() {
        try {
            restore(*accountStore, expected);
            return QString();
        } catch (...) {
            const QString description = describeFailure(std::current_exception());
            return description.isEmpty() ? QStringLiteral("Unknown error") : description;
        }
    }).then(Continuation::host(), Continuation::guarded(this, [this, session, promise](const QString &error) {
        isRestoringLocalBackup.set(false);
        if (!m_state.isCurrentSession(session)) {
            promise->finish();
            return;
        }
        if (!error.isEmpty()) {
            failRestore(error);
            promise->finish();
            return;
        }
        m_state.navigation().launchErrorMessage.set(std::nullopt);
        whenFinished(bootstrap(), this, [this, promise] {
            if (const std::optional<QString> &launchError = m_state.navigation().launchErrorMessage())
                failRestore(*launchError);
            promise->finish();
        });
    }));
    return done;
}

void AccountBootstrap::failRestore(const QString &reason)
{
    const QString text = restoreFailurePrefix + reason;
    m_state.navigation().launchErrorMessage.set(text);
    m_state.accountConnection().status.set(ConnectionStatus::failed(text));
}

std::optional<TeamCollaborationWorkspaceBinding> AccountBootstrap::expectedTeamWorkspace() const
{
    const CollaborationSessionState &session = m_state.collaborationSession();
    TeamCollaborationWorkspaceBinding binding{session.teamServerURL(), session.teamWorkspaceID()};
    if (!binding.isValid())
        return std::nullopt;
    return binding;
}
