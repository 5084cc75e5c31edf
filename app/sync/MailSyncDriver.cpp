#include "sync/MailSyncDriver.h"

#include "domain/ConnectionStatus.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"

#include <optional>

namespace {

// The tag that marks administrative mail.
const QString kAdminTag = QStringLiteral("Admin");

struct ChipQuery
{
    EmailStore::TagCounts tags;
    qint64 team = 0;
    QHash<QString, qint64> groups;
};

struct CountsQuery
{
    std::optional<EmailStore::TagCounts> tags;
    std::optional<EmailStore::TaggedCounts> admin;
};

} // namespace

MailSyncDriver::MailSyncDriver(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

QFuture<void> MailSyncDriver::reloadEmails()
{
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (!accountStore->current())
        return QtFuture::makeReadyFuture();
    const QUuid requestID = QUuid::createUuid();
    m_emailReloadRequestID = requestID;
    const SearchFilters base = m_state.mailView().filters();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    return StoreTask::run(std::move(accountStore), false,
                          [base](EmailStore &store) { return store.search(base, mailListLimit); })
        .then(Continuation::host(), Continuation::guarded(this, [this, requestID, base, session](const StoreOutcome<QList<Email>> &outcome) {
            // A newer reload, a filter change or the end of the session
            // supersedes this result, failure included.
            if (!m_state.isCurrentSession(session) || m_emailReloadRequestID != requestID
                || !(m_state.mailView().filters() == base))
                return;
            if (outcome.succeeded())
                m_state.mailView().emails.set(*outcome.value);
            else if (!outcome.error.isEmpty())
                m_state.accountConnection().status.set(ConnectionStatus::failed(outcome.error));
        }));
}

QFuture<void> MailSyncDriver::refreshScopedChipCounts()
{
    const std::optional<QString> folderKey = m_state.mailView().filters().folderKey;
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (!folderKey || !accountStore->current()) {
        m_state.mailView().scopedChipCounts.set(std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    return StoreTask::run(std::move(accountStore), false,
                          [folderKey](EmailStore &store) {
                              ChipQuery query;
                              query.tags = store.tagCounts(std::nullopt, folderKey);
                              // The tag figures are the row's substance; the
                              // team and group figures fall back to nothing.
                              try {
                                  query.team = store.teamMailCount(folderKey);
                              } catch (const std::exception &) {
                                  query.team = 0;
                              }
                              try {
                                  query.groups = store.personGroupMailCounts(folderKey);
                              } catch (const std::exception &) {
                                  query.groups.clear();
                              }
                              return query;
                          })
        .then(Continuation::host(), Continuation::guarded(this, [this, folderKey, session](const StoreOutcome<ChipQuery> &outcome) {
            if (!outcome.succeeded() || !m_state.isCurrentSession(session))
                return;
            MailViewState &view = m_state.mailView();
            // The user chose another folder meanwhile: that change started
            // its own refresh.
            if (view.filters().folderKey != folderKey)
                return;
            MailScopedChipCounts counts;
            counts.folderKey = *folderKey;
            counts.all = view.mailFolderCounts().value(*folderKey, 0);
            counts.team = outcome.value->team;
            counts.groups = outcome.value->groups;
            counts.byTag = outcome.value->tags.byTag;
            counts.untagged = outcome.value->tags.untagged;
            view.scopedChipCounts.set(counts);
        }));
}

QFuture<void> MailSyncDriver::refreshCounts()
{
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    if (!accountStore->current())
        return QtFuture::makeReadyFuture();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    return StoreTask::run(std::move(accountStore), false,
                          [](EmailStore &store) {
                              CountsQuery query;
                              try {
                                  query.tags = store.tagCounts(std::nullopt, std::nullopt);
                              } catch (const std::exception &) {
                              }
                              try {
                                  query.admin = store.taggedCounts(kAdminTag);
                              } catch (const std::exception &) {
                              }
                              return query;
                          })
        .then(Continuation::host(), Continuation::guarded(this, [this, session](const StoreOutcome<CountsQuery> &outcome) {
            if (!outcome.succeeded() || !m_state.isCurrentSession(session))
                return QtFuture::makeReadyFuture();
            if (const std::optional<EmailStore::TagCounts> &tags = outcome.value->tags) {
                m_state.tags().tagCounts.set(tags->byTag);
                m_state.tags().untaggedCount.set(tags->untagged);
            }
            if (const std::optional<EmailStore::TaggedCounts> &admin = outcome.value->admin) {
                m_state.mailView().adminTotalCount.set(admin->total);
                m_state.mailView().adminUnreadCount.set(admin->unread);
            }
            return refreshScopedChipCounts();
        }))
        .unwrap();
}
