#include "state/AssistantConsentState.h"

#include "accounts/MailAccountProfile.h"
#include "accounts/MailAccountRegistry.h"
#include "ai/BackgroundMailIntelligence.h"
#include "ai/LocalModelRuntime.h"
#include "assistant/AIChatEngine.h"
#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AppState.h"
#include "state/AssistantPresentationState.h"
#include "state/AssistantSettingsState.h"
#include "state/ServerAddressRules.h"
#include "state/MailSyncStatusState.h"
#include "state/StatePersistence.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"
#include "sync/MailSyncDriver.h"

#include <QFuture>

const QString AssistantConsentState::approvedMailboxesKey = QStringLiteral("aiApprovedMailboxes");
const QString AssistantConsentState::windowKey = QStringLiteral("aiWindow");

AssistantConsentState::AssistantConsentState(AppState &state)
    : m_state(state)
{
    aiWindow.setChangeHandler([this](const AIProcessingWindow &previous) { onWindowChanged(previous); });
}

AssistantConsentState::~AssistantConsentState() = default;

void AssistantConsentState::restore()
{
    UserDefaults &defaults = m_state.accountDefaults();
    approvedAIMailboxIdentities.clear();
    if (!m_state.isDemo()) {
        if (m_state.assistantSettings().restoredConfigurationWasRepaired()) {
            // The approvals were given for another configuration.
            defaults.remove(approvedMailboxesKey);
        } else {
            for (const QString &entry : defaults.stringList(approvedMailboxesKey).value_or(QStringList{})) {
                const QString identity = MailAccountNames::normalizedUsername(entry);
                if (!identity.isEmpty())
                    approvedAIMailboxIdentities.insert(identity);
            }
        }
    }
    const QString identity = mailboxIdentity();
    aiProcessingApproved.restore(!identity.isEmpty() && approvedAIMailboxIdentities.contains(identity));
    aiWindow.restore(storedAIProcessingWindow(defaults.string(windowKey)));
}

QString AssistantConsentState::mailboxIdentity() const
{
    return MailAccountNames::normalizedUsername(m_state.accountConnection().username());
}

bool AssistantConsentState::isAIEnabled() const
{
    if (!aiProcessingApproved() || !m_state.assistantSettings().isAIConfigured())
        return false;
    const QString identity = mailboxIdentity();
    if (identity.isEmpty() || !approvedAIMailboxIdentities.contains(identity) || m_state.isDemo())
        return false;
    return ServerAddressRules::archiveMailboxMatches(m_state.accountSession().archiveOwnerMailbox(), identity);
}

void AssistantConsentState::approveAIProcessing()
{
    AssistantSettingsState &settings = m_state.assistantSettings();
    if (!settings.isAIConfigured() || m_state.isDemo())
        return;
    const QString identity = mailboxIdentity();
    AccountSessionState &session = m_state.accountSession();
    if (!ServerAddressRules::archiveMailboxMatches(session.archiveOwnerMailbox(), identity)) {
        m_state.accountConnection().status.set(ConnectionStatus::failed(session.archiveOwnerMismatchMessage()));
        return;
    }
    // Consent is given for the endpoint that is configured now and passed
    // its test; an untested endpoint is never approved.
    if (settings.aiTestStatus().kind() != ConnectionStatus::Kind::connected || identity.isEmpty())
        return;
    approvedAIMailboxIdentities.insert(identity);
    persistApprovedAIMailboxes();
    aiProcessingApproved.set(true);
    startProcessingIfThereIsWork(true);
}

void AssistantConsentState::startProcessingIfThereIsWork(bool retryFailedFirst)
{
    const MailSyncStatusState &counts = m_state.mailSyncStatus();
    if (retryFailedFirst && counts.recentFailed() > 0)
        scheduleBackgroundAIProcessing(true);
    else if (counts.recentPending() > 0 || m_state.assistantSettings().isEmbeddingConfigured())
        startBackgroundAIProcessing();
}

void AssistantConsentState::disableAIProcessing()
{
    AssistantSettingsState &settings = m_state.assistantSettings();
    if (settings.aiEndpointProvider() == AIEndpointProvider::local)
        m_state.localModelRuntime().stopRuntime();
    const QString identity = mailboxIdentity();
    if (!identity.isEmpty()) {
        approvedAIMailboxIdentities.remove(identity);
        persistApprovedAIMailboxes();
    }
    aiProcessingApproved.set(false);
    settings.searchQueryVectors.clear();
    cancelBackgroundAIProcessingWithoutWaiting();
}

bool AssistantConsentState::isWithinAIWindow(const std::optional<QDateTime> &date) const
{
    return isInsideWindow(date, cutoff(aiWindow(), m_state.clock()));
}

QString AssistantConsentState::aiPrivacyConfirmationMessage(bool usingManagedLocalModel)
{
    const QString rule = localized(
        QStringLiteral("Only enable AI if this mailbox and its related workspace data contain no information with "
                       "elevated security or privacy requirements, such as patient data."));
    if (usingManagedLocalModel) {
        return rule
               + localized(QStringLiteral(
                   " The downloaded model runs on this computer through a private loopback connection and may read "
                   "email content and relevant notes, tasks, people or HR details, calendar availability, and reply "
                   "or template context to provide intelligence features."));
    }
    return rule
           + localized(QStringLiteral(
               " AI features may send email content and relevant notes, tasks, people or HR details, calendar "
               "availability, and reply or template context to the configured endpoint."));
}

void AssistantConsentState::persistApprovedAIMailboxes()
{
    if (m_state.isDemo())
        return;
    StatePersistence::write(m_state.accountDefaults(), approvedMailboxesKey, approvedAIMailboxIdentities);
}

void AssistantConsentState::revokeAIApprovalsForOtherAccounts()
{
    MailAccountRegistry *registry = m_state.accountRegistry();
    if (m_state.isDemo() || !registry)
        return;
    const QList<MailAccountProfile> profiles = registry->profiles();
    for (const MailAccountProfile &profile : profiles) {
        if (profile.id == m_state.accountProfileID() || profile.kind
            || profile.storageLayout == MailAccountStorageLayout::demo)
            continue;
        try {
            const std::optional<MailAccountProfile> registered = registry->profile(profile.id);
            if (!registered)
                continue;
            registry->preferences(*registered).remove(approvedMailboxesKey);
        } catch (const std::exception &) {
            // An account whose settings cannot be opened keeps nothing to revoke here.
        }
    }
}

void AssistantConsentState::cancelBackgroundAIProcessingWithoutWaiting()
{
    ++aiProcessingGeneration;
    m_state.backgroundMailIntelligence().cancelRunningTask();
    isAIProcessing.set(false);
    aiTaggingProgress.set(std::nullopt);
    embeddingProgress.set(std::nullopt);
}

QFuture<void> AssistantConsentState::stopBackgroundAIProcessingAndWait()
{
    // The pass polls its cancellation token and gives up at its next step; no
    // pass keeps running work of its own beyond that.
    m_state.backgroundMailIntelligence().cancelRunningTask();
    return QtFuture::makeReadyFuture();
}

void AssistantConsentState::startBackgroundAIProcessing()
{
    BackgroundMailIntelligence &intelligence = m_state.backgroundMailIntelligence();
    if (!m_state.accountSessionBoundary().isActive || !isAIEnabled() || intelligence.aiProcessingTask)
        return;
    emit intelligence.backgroundProcessingRequested();
}

void AssistantConsentState::scheduleBackgroundAIProcessing(bool retryFailed)
{
    if (!isAIEnabled())
        return;
    if (!retryFailed) {
        startBackgroundAIProcessing();
        return;
    }
    const QDateTime since = cutoff(aiWindow(), m_state.clock());
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    StoreTask::run(m_state.accountStore().shared(), false,
                   [since](EmailStore &store) { store.requeueFailedAIEmails(since); })
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, session](const StoreOutcome<std::monostate> &) {
            if (m_state.isCurrentSession(session))
                startBackgroundAIProcessing();
        }));
}

void AssistantConsentState::clearAssistantConversation()
{
    m_state.assistantPresentation().chat().clear();
}

void AssistantConsentState::onWindowChanged(AIProcessingWindow previous)
{
    const AIProcessingWindow window = aiWindow();
    if (window == previous)
        return;
    StatePersistence::write(m_state.accountDefaults(), windowKey, window);

    const QDateTime now = m_state.clock().now();
    if (cutoff(window, now) > cutoff(previous, now)) {
        // The conversation may quote mail that is now outside the window.
        clearAssistantConversation();
    }

    // Restart with counts for the new window; a later change restarts again,
    // and the processing generation drops the superseded run's results.
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    stopBackgroundAIProcessingAndWait().then(Continuation::host(), Continuation::guarded(&m_state, [this, session] {
        if (!m_state.isCurrentSession(session))
            return;
        m_state.mailSyncDriver().refreshCounts().then(Continuation::host(), Continuation::guarded(&m_state, [this, session] {
            if (m_state.isCurrentSession(session) && isAIEnabled())
                startProcessingIfThereIsWork(false);
        }));
    }));
}
