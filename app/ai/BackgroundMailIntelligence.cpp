#include "ai/BackgroundMailIntelligence.h"

#include "domain/AIProcessingWindow.h"
#include "domain/SortedStrings.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"
#include "sync/MailSyncDriver.h"

#include <QPointer>

BackgroundMailIntelligence::BackgroundMailIntelligence(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

void BackgroundMailIntelligence::scheduleEmailReload(bool debounce)
{
    m_pendingEmailReload.cancel();
    m_pendingEmailReload = DelayedCall();
    if (!debounce) {
        m_state.mailSyncDriver().reloadEmails();
        return;
    }
    // Each keystroke cancels the reload of the one before, so only the last
    // one reloads, a pause after it.
    m_pendingEmailReload = m_state.delayScheduler()->schedule(emailReloadDebounce, this, [this] {
        m_pendingEmailReload = DelayedCall();
        m_state.mailSyncDriver().reloadEmails();
    });
}

void BackgroundMailIntelligence::cancelRunningTask()
{
    if (aiProcessingTask)
        std::exchange(aiProcessingTask, nullptr)->cancel();
}

QDateTime BackgroundMailIntelligence::processingWindowStart() const
{
    return cutoff(m_state.assistantConsent().aiWindow(), m_state.clock());
}

QFuture<void> BackgroundMailIntelligence::restartAIProcessingForTaskScopeChange(
    const TaskFolderScopeWidening &widening)
{
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    const QPointer<BackgroundMailIntelligence> self(this);
    return m_state.assistantConsent()
        .stopBackgroundAIProcessingAndWait()
        .then(Continuation::host(), Continuation::guarded(this,
              [self, session, widening] {
                  if (!self || !self->m_state.isCurrentSession(session))
                      return QtFuture::makeReadyFuture();
                  return self->queueWidenedMail(widening);
              }))
        .unwrap()
        .then(Continuation::host(), Continuation::guarded(this,
              [self, session] {
                  if (!self || !self->m_state.isCurrentSession(session))
                      return QtFuture::makeReadyFuture();
                  return self->m_state.mailSyncDriver().refreshCounts();
              }))
        .unwrap()
        .then(Continuation::host(), Continuation::guarded(this, [self, session] {
            if (self && self->m_state.isCurrentSession(session))
                self->m_state.assistantConsent().startBackgroundAIProcessing();
        }));
}

QFuture<void> BackgroundMailIntelligence::queueWidenedMail(const TaskFolderScopeWidening &widening)
{
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (m_state.isDemo() || !accountStore->current() || widening.kind == TaskFolderScopeWidening::Kind::none)
        return QtFuture::makeReadyFuture();
    const QDateTime since = processingWindowStart();
    const QStringList keys = sortedStrings(widening.folderKeys);
    const bool added = widening.kind == TaskFolderScopeWidening::Kind::addedFolders;
    // A failure leaves the mail as it was; the restart goes on regardless.
    return StoreTask::run(std::move(accountStore), false, [keys, since, added](EmailStore &store) {
               if (added)
                   store.markPendingInFolders(keys, since);
               else
                   store.markPendingExcludingFolders(keys, since);
           })
        .then([](const StoreOutcome<std::monostate> &) {});
}
