#include "sync/InitialImport.h"

#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/ServerAddressRules.h"

namespace InitialImport {

bool claimSynchronisation(AppState &state)
{
    MailSyncStatusState &sync = state.mailSyncStatus();
    if (sync.isSyncing() || state.accountSession().accountSwitchInProgress()
        || !state.accountSessionBoundary().isActive)
        return false;
    sync.isSyncing.set(true);
    return true;
}

QFuture<void> start(AppState &state, FullSync fullSync)
{
    if (!fullSync) {
        state.accountConnection().status.set(
            ConnectionStatus::failed(localized(QStringLiteral("Mail synchronisation is not available yet."))));
        return QtFuture::makeReadyFuture();
    }
    if (!claimSynchronisation(state))
        return QtFuture::makeReadyFuture();

    MailSyncStatusState &sync = state.mailSyncStatus();
    const QString mailbox = state.assistantConsent().mailboxIdentity();
    if (!ServerAddressRules::archiveMailboxMatches(state.accountSession().archiveOwnerMailbox(), mailbox)) {
        state.accountConnection().status.set(
            ConnectionStatus::failed(state.accountSession().archiveOwnerMismatchMessage()));
        sync.isSyncing.set(false);
        return QtFuture::makeReadyFuture();
    }

    UserDefaults &defaults = state.accountDefaults();
    defaults.setBoolean(QString::fromLatin1(expansionInProgressKey), true);
    defaults.setBoolean(QString::fromLatin1(syncStateResetPendingKey), false);
    defaults.setBoolean(QString::fromLatin1(replacementSnapshotInProgressKey), false);
    sync.setImportCutoff(std::nullopt);

    const AccountSessionBoundary session = state.accountSessionBoundary();
    return fullSync(state).then(Continuation::host(), Continuation::guarded(&state, [&state, session, mailbox](QFuture<bool> pass) {
        bool completed = false;
        try {
            completed = pass.result();
        } catch (...) {
            // The pass reports its own failures on the status line.
        }
        state.mailSyncStatus().isSyncing.set(false);
        if (!completed || !state.isCurrentSession(session))
            return;
        if (!state.accountSession().archiveOwnerMailbox().has_value())
            state.accountSession().archiveOwnerMailbox.set(mailbox);
        state.accountConnection().hasImported.set(true);
    }));
}

QFuture<void> start(AppState &state)
{
    // The synchronisation pass is not part of this build yet.
    return start(state, FullSync());
}

} // namespace InitialImport
