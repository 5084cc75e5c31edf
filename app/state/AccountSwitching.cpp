#include "state/AccountSwitching.h"

#include "accounts/GraphClientIDs.h"
#include "accounts/MailAccountProfile.h"
#include "accounts/MailAccountRegistry.h"
#include "accounts/MailAccountRegistryError.h"
#include "accounts/MailTransport.h"
#include "assistant/AIChatEngine.h"
#include "domain/ConnectionStatus.h"
#include "domain/Localized.h"
#include "graph/GraphTokenStore.h"
#include "platform/GuardedContinuation.h"
#include "secrets/CredentialStorage.h"
#include "secrets/SecretStoreError.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AppState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantPresentationState.h"
#include "state/CollaborationSessionState.h"
#include "state/CollaborationSyncStatusState.h"
#include "state/CredentialState.h"
#include "state/KeyboardSettingsState.h"
#include "state/MailSyncStatusState.h"
#include "state/MailViewState.h"
#include "state/NavigationState.h"
#include "state/TodayState.h"
#include "store/StoreError.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>

namespace {

const QString kUnsavedLabToken = QStringLiteral("Save the new lab access token before switching mail accounts.");
const QString kSyncRunsSwitch = QStringLiteral("Wait for the current sync to finish, then switch accounts.");
const QString kMutationRunsSwitch
    = QStringLiteral("Wait for the current account action to finish, then switch accounts.");
const QString kSyncRunsDemo = QStringLiteral("Wait for the current sync to finish, then delete the demo account.");
const QString kMutationRunsDemo
    = QStringLiteral("Wait for the current account action to finish, then delete the demo account.");

// The sentence of an error that ended an operation.
QString describe(const std::exception &error)
{
    if (const auto *registry = dynamic_cast<const MailAccountRegistryError *>(&error))
        return registry->localizedDescription();
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->localizedDescription();
    if (const auto *secrets = dynamic_cast<const SecretStoreError *>(&error))
        return secrets->description();
    return QString::fromUtf8(error.what());
}

// Runs the awaited steps one after the other on the main thread, each after
// the previous one has ended however it ended, then `done`. Nothing more runs
// once `owner` is gone.
using Step = std::function<QFuture<void>()>;

void runInOrder(QObject *owner, std::shared_ptr<QList<Step>> steps, qsizetype index, std::function<void()> done)
{
    if (index >= steps->size()) {
        done();
        return;
    }
    QFuture<void> running;
    try {
        running = steps->at(index)();
    } catch (const std::exception &) {
        // A step that cannot even start counts as ended: the teardown goes on.
        running = QtFuture::makeReadyFuture();
    }
    auto next = std::make_shared<std::function<void()>>(
        [owner, steps, index, done] { runInOrder(owner, steps, index + 1, done); });
    running
        .then(Continuation::host(), Continuation::guarded(owner, [next](QFuture<void>) { (*next)(); }))
        .onCanceled(Continuation::host(), Continuation::guarded(owner, [next] { (*next)(); }));
}

} // namespace

AccountSwitching::AccountSwitching(AppState &state)
    : m_state(state)
{
}

AccountSwitching::~AccountSwitching() = default;

bool AccountSwitching::profileMatchesSession(const QUuid &id) const
{
    if (id != m_state.accountProfileID())
        return false;
    const MailAccountRegistry *registry = m_state.accountRegistry();
    const std::optional<MailAccountProfile> profile = registry ? registry->profile(id) : std::nullopt;
    if (!profile)
        return false;
    const AccountConnectionState &connection = m_state.accountConnection();
    return profile->transportKind() == connection.accountTransportKind
           && profile->graphClientID == connection.accountGraphClientID
           && MailAccountNames::normalizedUsername(profile->username)
                  == MailAccountNames::normalizedUsername(connection.username());
}

bool AccountSwitching::refuseWhileBusy(const QString &syncSentence, const QString &mutationSentence)
{
    const MailSyncStatusState &sync = m_state.mailSyncStatus();
    AccountConnectionState &connection = m_state.accountConnection();
    if (sync.isSyncing()) {
        connection.status.set(ConnectionStatus::failed(localized(syncSentence)));
        return true;
    }
    if (sync.mailboxMutationInProgress() || sync.activeAccountMutationCount() >= 1) {
        connection.status.set(ConnectionStatus::failed(localized(mutationSentence)));
        return true;
    }
    return false;
}

void AccountSwitching::unregisterCaptureHotKeys()
{
    m_state.sessionServices().unregisterAllCaptureHotKeys();
}

void AccountSwitching::registerCaptureHotKeysAgain()
{
    m_state.keyboardSettings().applyGlobalCaptureHotKeys();
}

void AccountSwitching::scheduleClassifierTrainingAgain()
{
    // Each schedule checks permitsClassifierTraining itself and waits the
    // schedulers' quiet period.
    m_state.classifierTraining().scheduleSpamFilterTraining();
    m_state.classifierTraining().scheduleActionFilterTraining();
}

void AccountSwitching::requestAccountSwitch(const QUuid &id)
{
    AccountSessionState &session = m_state.accountSession();
    if (session.accountSwitchInProgress())
        return;
    AccountConnectionState &connection = m_state.accountConnection();
    if (m_state.collaborationSession().teamUnpersistedInvitationID()) {
        connection.status.set(ConnectionStatus::failed(localized(kUnsavedLabToken)));
        return;
    }
    if (refuseWhileBusy(kSyncRunsSwitch, kMutationRunsSwitch))
        return;
    const MailAccountRegistry *registry = m_state.accountRegistry();
    if (!registry || !registry->profile(id)) {
        connection.status.set(
            ConnectionStatus::failed(localized(QStringLiteral("That mail account is no longer available."))));
        return;
    }
    // Reopening the open account is only needed when its profile changed
    // under the session (a new client ID, another user name).
    if (profileMatchesSession(id))
        return;
    session.accountSwitchInProgress.set(true);
    session.requestedAccountSwitchID.set(id);
    unregisterCaptureHotKeys();
    m_state.sessionServices().dismissQuickCapturePanel();
}

void AccountSwitching::requestDemoAccountDeletion(const QUuid &id)
{
    AccountSessionState &session = m_state.accountSession();
    if (m_state.isStandaloneDemoMode() || session.accountSwitchInProgress())
        return;
    if (refuseWhileBusy(kSyncRunsDemo, kMutationRunsDemo))
        return;
    const MailAccountRegistry *registry = m_state.accountRegistry();
    const std::optional<MailAccountProfile> profile = registry ? registry->profile(id) : std::nullopt;
    if (!profile || !profile->isDemoAccount()) {
        m_state.accountConnection().status.set(
            ConnectionStatus::failed(localized(QStringLiteral("The demo account is no longer available."))));
        return;
    }
    session.accountSwitchInProgress.set(true);
    session.requestedDemoAccountDeletionID.set(id);
    if (id == m_state.accountProfileID()) {
        unregisterCaptureHotKeys();
        m_state.sessionServices().dismissQuickCapturePanel();
    }
}

void AccountSwitching::withdrawRequest(const QString &sentence)
{
    AccountSessionState &session = m_state.accountSession();
    m_state.accountConnection().status.set(ConnectionStatus::failed(sentence));
    session.accountSwitchInProgress.set(false);
    session.requestedAccountSwitchID.set(std::nullopt);
    registerCaptureHotKeysAgain();
}

QFuture<bool> AccountSwitching::prepareForAccountSwitch()
{
    // Tested again: time has passed since the request.
    const auto refusal = [this]() -> std::optional<QString> {
        const MailSyncStatusState &sync = m_state.mailSyncStatus();
        if (m_state.collaborationSession().teamUnpersistedInvitationID())
            return localized(kUnsavedLabToken);
        if (sync.isSyncing())
            return localized(kSyncRunsSwitch);
        if (sync.mailboxMutationInProgress() || sync.activeAccountMutationCount() >= 1)
            return localized(kMutationRunsSwitch);
        return std::nullopt;
    }();
    if (refusal) {
        withdrawRequest(*refusal);
        scheduleClassifierTrainingAgain();
        return QtFuture::makeReadyFuture(false);
    }

    AccountSessionServices &services = m_state.sessionServices();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto finish = [this, promise](bool result) {
        // A refused or undone preparation leaves the session in use: training
        // resumes; a prepared one keeps it stopped for the new state.
        if (!m_state.accountSession().accountSwitchInProgress())
            scheduleClassifierTrainingAgain();
        promise->addResult(result);
        promise->finish();
    };

    unregisterCaptureHotKeys();
    auto untilSessionEnds = std::make_shared<QList<Step>>(QList<Step>{
        [&services] { return services.stopClassifierTrainingAndWait(); },
        [&services] { return services.suspendQuickCaptureForAccountTransition(); },
        [this, &services] {
            resumeAutoSyncAfterFailedAccountSwitch = services.hasAutoSyncTask();
            resumeAIAfterFailedAccountSwitch = m_state.backgroundMailIntelligence().aiProcessingTask != nullptr;
            m_state.collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch = services.isTeamSyncAvailable();
            return services.stopTeamFeatureReconfiguration();
        },
        [&services] { return services.finalizeTriageActionsForSessionBoundary(); },
        [this, &services] {
            // From here on, results of work started for this session are
            // dropped and no mail client is handed out.
            m_state.invalidateAccountSession();
            return services.stopTeamSync();
        },
    });
    runInOrder(this, untilSessionEnds, 0, [this, &services, finish] {
        m_state.localModelRuntime().stopRuntime();
        try {
            services.clearWidgetSnapshotForAccountSwitch();
        } catch (const std::exception &error) {
            // Undo: the session goes on. Automatic synchronisation and
            // background intelligence were never stopped.
            m_state.reactivateAccountSessionAfterFailedSwitch();
            AccountSessionState &session = m_state.accountSession();
            session.accountSwitchInProgress.set(false);
            session.requestedAccountSwitchID.set(std::nullopt);
            resumeAutoSyncAfterFailedAccountSwitch = false;
            resumeAIAfterFailedAccountSwitch = false;
            bool &resumeTeamSync = m_state.collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch;
            if (resumeTeamSync || services.isTeamSyncAvailable())
                services.startTeamSync(false);
            resumeTeamSync = false;
            registerCaptureHotKeysAgain();
            m_state.accountConnection().status.set(ConnectionStatus::failed(localizedFormat(
                QStringLiteral("Could not clear desktop widgets before switching accounts: %@"), {describe(error)})));
            finish(false);
            return;
        }

        NavigationState &navigation = m_state.navigation();
        for (ObservableProperty<bool> *flag :
             {&navigation.showSettings, &m_state.accountSession().showAddAccount, &navigation.showWeeklyRecap,
              &navigation.showCommandPalette, &navigation.showGlobalSearch, &navigation.showNotebookCapture,
              &navigation.showShortcutHelp})
            flag->set(false);
        MailViewState &mailView = m_state.mailView();
        mailView.replyComposeEmail.set(std::nullopt);
        mailView.replyComposeOutgoingID.set(std::nullopt);
        mailView.newMessageComposeRequest.set(std::nullopt);
        services.cancelSyncTasks();

        const QString accountID = MailAccountNames::lowerCaseID(m_state.accountProfileID());
        auto untilClosed = std::make_shared<QList<Step>>(QList<Step>{
            [this] { return m_state.assistantConsent().stopBackgroundAIProcessingAndWait(); },
            [this] { return m_state.assistantPresentation().chat().shutdown(); },
            [&services] { return services.flushNotePersistence(); },
            [&services, accountID] { return services.cancelEventReminders(accountID); },
            [&services, accountID] { return services.cancelTodoReminders(accountID); },
            [this, &services] {
                AccountConnectionState &connection = m_state.accountConnection();
                if (connection.cachedEWSClient)
                    connection.cachedEWSClient->invalidate();
                connection.cachedEWSClient.reset();
                connection.cachedEWSSignature.clear();
                // A failure to forget the previews is not worth keeping the
                // old account open for.
                return services.clearAttachmentPreviewCache();
            },
        });
        runInOrder(this, untilClosed, 0, [&services, finish] {
            services.clearLauncherBadge();
            finish(true);
        });
    });
    return promise->future();
}

QFuture<void> AccountSwitching::finishSuccessfulAccountSwitchCredentialCleanup()
{
    if (!pendingGraphRegistrationTransition)
        return QtFuture::makeReadyFuture();
    const PendingGraphRegistrationTransition transition = *pendingGraphRegistrationTransition;
    std::shared_ptr<GraphTokenStore> previous = transition.previousTokenStore
                                                    ? transition.previousTokenStore
                                                    : m_state.accountConnection().makeGraphTokenStore(
                                                          transition.previousClientID);
    CredentialStorage *storage = m_state.credentialStorage();
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    const QString place = m_state.credentials().storagePlace();
    const QString legacyAccount = GraphClientIDs::legacyRefreshTokenAccount(m_state.accountProfileID());

    // The old session has ended, so this runs outside the state's secret
    // worker (which applies nothing any more) and answers here.
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [storage, mode, previous, legacyAccount, place]() -> std::optional<QString> {
                                 if (storage && !storage->deletePassword(legacyAccount, mode)) {
                                     return localizedFormat(QStringLiteral("The previous legacy Microsoft sign-in "
                                                                           "could not be removed from %@."),
                                                            {place});
                                 }
                                 if (previous && !previous->signOut()) {
                                     return localizedFormat(
                                         QStringLiteral("The previous Microsoft sign-in could not be removed from %@."),
                                         {place});
                                 }
                                 return std::nullopt;
                             })
        .then(Continuation::host(), Continuation::guarded(this, [this](const std::optional<QString> &failure) {
                  // The journal entry stays with a failure: the new state's
                  // start-up recovery, or the rollback, finishes the change.
                  if (failure)
                      throw SecretStoreError(*failure);
                  if (MailAccountRegistry *registry = m_state.accountRegistry()) {
                      try {
                          registry->clearGraphRegistrationTransition(m_state.accountProfileID());
                      } catch (const std::exception &) {
                          // Left for the next start-up's recovery, which finds
                          // the registry on the staged ID and removes the
                          // previous sign-ins, already gone.
                      }
                  }
                  pendingGraphRegistrationTransition.reset();
              }));
}

QFuture<void> AccountSwitching::accountSwitchFailed(const QString &errorDescription)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto restoreSession = [this, errorDescription, promise](const std::optional<QString> &note) {
        m_state.reactivateAccountSessionAfterFailedSwitch();
        AccountSessionState &session = m_state.accountSession();
        session.accountSwitchInProgress.set(false);
        session.requestedAccountSwitchID.set(std::nullopt);
        scheduleClassifierTrainingAgain();
        m_state.accountConnection().status.set(
            ConnectionStatus::failed(note ? QString(errorDescription + QStringLiteral(" ") + *note) : errorDescription));
        bool &resumeTeamSync = m_state.collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch;
        resumeStoppedServices(resumeTeamSync || m_state.sessionServices().isTeamSyncAvailable());
        registerCaptureHotKeysAgain();
        giveWidgetsAndRemindersBack();
        promise->finish();
    };

    if (!pendingGraphRegistrationTransition) {
        restoreSession(std::nullopt);
        return promise->future();
    }
    const PendingGraphRegistrationTransition transition = *pendingGraphRegistrationTransition;
    MailAccountRegistry *registry = m_state.accountRegistry();
    try {
        if (!registry)
            throw MailAccountRegistryError::notBootstrapped();
        registry->updateGraphClientID(m_state.accountProfileID(), transition.previousClientID);
    } catch (const std::exception &error) {
        pendingGraphRegistrationTransition.reset();
        restoreSession(localizedFormat(QStringLiteral("The previous Microsoft registration could not be restored: %@"),
                                       {describe(error)}));
        return promise->future();
    }
    if (transition.previousTokenStore)
        transition.previousTokenStore->quiescePreservingRefreshToken();
    std::shared_ptr<GraphTokenStore> staged
        = m_state.accountConnection().makeGraphTokenStore(transition.stagedClientID);
    QtConcurrent::run(QThreadPool::globalInstance(), [staged] { return staged->signOut(); })
        .then(Continuation::host(),
              Continuation::guarded(this, [this, transition, restoreSession](bool signedOut) {
                  std::optional<QString> note;
                  if (signedOut) {
                      try {
                          if (MailAccountRegistry *registry = m_state.accountRegistry())
                              registry->clearGraphRegistrationTransition(m_state.accountProfileID());
                      } catch (const std::exception &) {
                          // The next start-up finds the profile on the
                          // previous ID and discards the staged sign-in again.
                      }
                  } else {
                      // The entry stays: the next start-up removes it.
                      note = localizedFormat(
                          QStringLiteral("The staged Microsoft sign-in could not be removed from %@."),
                          {m_state.credentials().storagePlace()});
                  }
                  m_state.accountConnection().mailTransportSettingsDidChange();
                  if (transition.previousTokenStore)
                      retainedGraphTokenStore = RetainedGraphTokenStore{transition.previousClientID,
                                                                        transition.previousTokenStore};
                  pendingGraphRegistrationTransition.reset();
                  restoreSession(note);
              }));
    return promise->future();
}

void AccountSwitching::resumeStoppedServices(bool resumeTeamSync)
{
    AccountSessionServices &services = m_state.sessionServices();
    if (resumeAutoSyncAfterFailedAccountSwitch)
        services.startAutoSync();
    if (resumeAIAfterFailedAccountSwitch)
        m_state.assistantConsent().startBackgroundAIProcessing();
    if (resumeTeamSync)
        services.startTeamSync(false);
    resumeAutoSyncAfterFailedAccountSwitch = false;
    resumeAIAfterFailedAccountSwitch = false;
    m_state.collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch = false;
}

void AccountSwitching::giveWidgetsAndRemindersBack()
{
    m_state.sessionServices().updateWidgetSnapshot().then(
        Continuation::host(), Continuation::guarded(this, [this](QFuture<void>) {
            if (const auto &refresh = m_state.calendarSettings().refreshEventReminders)
                refresh();
        }));
}

void AccountSwitching::demoAccountDeletionFailed(const QString &errorDescription, bool sessionWasPrepared)
{
    AccountSessionServices &services = m_state.sessionServices();
    const bool resumeTeamSync
        = m_state.collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch || services.isTeamSyncAvailable();
    AccountSessionState &session = m_state.accountSession();
    session.accountSwitchInProgress.set(false);
    session.requestedDemoAccountDeletionID.set(std::nullopt);
    if (sessionWasPrepared) {
        m_state.reactivateAccountSessionAfterFailedSwitch();
        resumeStoppedServices(resumeTeamSync);
    } else {
        resumeAutoSyncAfterFailedAccountSwitch = false;
        resumeAIAfterFailedAccountSwitch = false;
        m_state.collaborationSyncStatus().resumeTeamSyncAfterFailedAccountSwitch = false;
    }
    m_state.accountConnection().status.set(ConnectionStatus::failed(errorDescription));
    if (sessionWasPrepared) {
        registerCaptureHotKeysAgain();
        giveWidgetsAndRemindersBack();
    }
}

void AccountSwitching::demoAccountDeletionFinished(const std::optional<QString> &cleanupWarning)
{
    AccountSessionState &session = m_state.accountSession();
    session.accountSwitchInProgress.set(false);
    session.requestedDemoAccountDeletionID.set(std::nullopt);
    if (cleanupWarning) {
        m_state.accountConnection().status.set(ConnectionStatus::failed(localizedFormat(
            QStringLiteral("The demo account was removed, but some local sample files could not be deleted: %@"),
            {*cleanupWarning})));
    } else {
        m_state.accountConnection().status.set(ConnectionStatus::connected(
            localized(QStringLiteral("Demo account deleted. Your mail accounts were not changed."))));
    }
}
