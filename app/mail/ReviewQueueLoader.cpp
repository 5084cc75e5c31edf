#include "mail/ReviewQueueLoader.h"

#include "ai/BackgroundMailIntelligence.h"
#include "domain/ConnectionStatus.h"
#include "domain/SortedStrings.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"

ReviewQueueLoader::ReviewQueueLoader(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

std::optional<QStringList> ReviewQueueLoader::queueFolderKeys(const std::optional<QString> &reviewFolderKey,
                                                              const MailFolderScope &triageScope)
{
    if (reviewFolderKey) {
        if (triageScope.isAllMail() || triageScope.folderKeys().contains(*reviewFolderKey))
            return QStringList{*reviewFolderKey};
        // A review folder outside the scope shows nothing.
        return QStringList{};
    }
    return countFolderKeys(triageScope);
}

std::optional<QStringList> ReviewQueueLoader::countFolderKeys(const MailFolderScope &triageScope)
{
    if (triageScope.isAllMail())
        return std::nullopt;
    return sortedStrings(triageScope.folderKeys());
}

QFuture<void> ReviewQueueLoader::reloadReviewQueue(bool includeSnoozed)
{
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (!accountStore->current())
        return QtFuture::makeReadyFuture();
    FolderScopeState &scopes = m_state.folderScopes();
    const QUuid requestId = QUuid::createUuid();
    reviewQueueRequestId = requestId;
    const std::optional<QString> folderKey = scopes.reviewFolderKey();
    const MailFolderScope scope = scopes.triageFolderScope();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    const std::optional<QStringList> keys = queueFolderKeys(folderKey, scope);
    const QDateTime since = m_state.backgroundMailIntelligence().processingWindowStart();
    return StoreTask::run(std::move(accountStore), false,
                          [keys, since, includeSnoozed](EmailStore &store) {
                              return store.reviewQueue(since, spamThreshold, keys, excludedTags(), includeSnoozed,
                                                       queueLimit);
                          })
        .then(Continuation::host(), Continuation::guarded(this,
              [this, requestId, folderKey, scope, session, includeSnoozed](const StoreOutcome<QList<Email>> &outcome) {
                  if (!m_state.isCurrentSession(session))
                      return QtFuture::makeReadyFuture();
                  if (!outcome.succeeded()) {
                      if (!outcome.error.isEmpty())
                          m_state.accountConnection().status.set(ConnectionStatus::failed(outcome.error));
                      return QtFuture::makeReadyFuture();
                  }
                  FolderScopeState &scopes = m_state.folderScopes();
                  if (reviewQueueRequestId != requestId || scopes.reviewFolderKey() != folderKey
                      || !(scopes.triageFolderScope() == scope))
                      return QtFuture::makeReadyFuture();
                  scopes.reviewQueue.set(*outcome.value);
                  scopes.reviewQueueIncludesSnoozed.set(includeSnoozed);
                  return refreshReviewCounts();
              }))
        .unwrap();
}

QFuture<void> ReviewQueueLoader::refreshReviewCounts()
{
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (!accountStore->current())
        return QtFuture::makeReadyFuture();
    const FolderScopeState &scopes = m_state.folderScopes();
    const QUuid requestId = reviewQueueRequestId;
    const MailFolderScope scope = scopes.triageFolderScope();
    const bool includeSnoozed = scopes.reviewQueueIncludesSnoozed();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    const std::optional<QStringList> keys = countFolderKeys(scope);
    const auto stillCurrent = [this, requestId, scope, session] {
        return m_state.isCurrentSession(session) && reviewQueueRequestId == requestId
               && m_state.folderScopes().triageFolderScope() == scope;
    };
    const QDateTime since = m_state.backgroundMailIntelligence().processingWindowStart();
    return StoreTask::run(accountStore, false,
                          [keys, since](EmailStore &store) {
                              return store.reviewQueueCounts(since, spamThreshold, keys, excludedTags());
                          })
        .then(Continuation::host(), Continuation::guarded(this,
              [this, accountStore, keys, includeSnoozed,
               stillCurrent](const StoreOutcome<EmailStore::ReviewQueueCounts> &outcome) {
                  if (outcome.succeeded()) {
                      if (!stillCurrent())
                          return QtFuture::makeReadyFuture();
                      m_state.folderScopes().reviewDueCount.set(outcome.value->due);
                      m_state.folderScopes().reviewSnoozedCount.set(outcome.value->snoozed);
                  }
                  const QDateTime since = m_state.backgroundMailIntelligence().processingWindowStart();
                  return StoreTask::run(accountStore, false,
                                        [keys, since, includeSnoozed](EmailStore &store) {
                                            return store.reviewQueueFolderCounts(since, spamThreshold, keys,
                                                                                 excludedTags(), includeSnoozed);
                                        })
                      .then(Continuation::host(), Continuation::guarded(this, [this, stillCurrent](const StoreOutcome<QHash<QString, qint64>> &folderCounts) {
                          if (folderCounts.succeeded() && stillCurrent())
                              m_state.folderScopes().reviewQueueFolderCounts.set(*folderCounts.value);
                      }));
              }))
        .unwrap();
}
