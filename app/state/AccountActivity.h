#pragma once

#include "state/AccountSessionState.h"
#include "state/AppState.h"
#include "state/MailSyncStatusState.h"

namespace AccountActivity {

// A synchronisation, an account switch, a mail mutation or an account
// mutation is under way: adding an account or signing in again waits until
// none is, so that no two of them change the account at once.
inline bool isUnderWay(AppState &state)
{
    const MailSyncStatusState &sync = state.mailSyncStatus();
    return sync.isSyncing() || state.accountSession().accountSwitchInProgress() || sync.mailboxMutationInProgress()
           || sync.activeAccountMutationCount() >= 1;
}

} // namespace AccountActivity
