#include "shell/core/SpaceRefresh.h"

#include "mail/ReviewQueueLoader.h"
#include "state/AppState.h"

namespace SpaceRefresh {

bool reviewQueueNeedsReload(bool includesSnoozed, qsizetype queued, qint64 reviewDueCount)
{
    if (includesSnoozed)
        return queued == 0;
    const qint64 expected = std::min(reviewDueCount, ReviewQueueLoader::queueLimit);
    return queued != expected;
}

QFuture<void> refreshSelectedSpace(AppState &state, AppMode mode)
{
    switch (mode) {
    case AppMode::today:
    case AppMode::focus:
        if (state.taskView().reloadTodos)
            return state.taskView().reloadTodos();
        break;
    case AppMode::review: {
        const FolderScopeState &scopes = state.folderScopes();
        if (reviewQueueNeedsReload(scopes.reviewQueueIncludesSnoozed(), scopes.reviewQueue().size(),
                                   scopes.reviewDueCount()))
            return state.reviewQueueLoader().reloadReviewQueue(false);
        break;
    }
    case AppMode::projects:
        if (state.addonOperations().reactions.loadGrants)
            state.addonOperations().reactions.loadGrants();
        break;
    case AppMode::teamChat:
        state.sessionServices().startTeamSync(false);
        break;
    case AppMode::admin:
    case AppMode::notepad:
    case AppMode::people:
        // Their reloads belong to features this build does not have yet.
    case AppMode::intelligence:
    case AppMode::mail:
    case AppMode::files:
    case AppMode::calendar:
    case AppMode::addons:
        break;
    }
    return QtFuture::makeReadyFuture();
}

} // namespace SpaceRefresh
