#include "addons/NotepadAddonLifecycle.h"

#include "platform/GuardedContinuation.h"
#include "state/AppState.h"

#include <QFuture>

namespace {

void requestBackfill(AppState &state)
{
    state.accountDefaults().setBoolean(NotepadAddonLifecycle::backfillRequestedKey, true);
}

QFuture<void> prepare(AppState &state, bool enabled)
{
    AddonsState &addons = state.addons();
    addons.notepadAddonOperationInProgress.set(true);
    addons.addonProjectionGeneration.set(addons.addonProjectionGeneration.get() + 1);
    if (enabled) {
        requestBackfill(state);
        return QtFuture::makeReadyFuture();
    }
    // Note edits already queued are written against the installed add-on
    // before it goes away.
    return state.localMutationQueue().flush().then(Continuation::host(), Continuation::guarded(&state, [&state] { requestBackfill(state); }));
}

QFuture<void> complete(AppState &state, bool)
{
    state.addons().notepadAddonOperationInProgress.set(false);
    return QtFuture::makeReadyFuture();
}

} // namespace

namespace NotepadAddonLifecycle {

AddonLifecycle callbacks()
{
    AddonLifecycle lifecycle;
    lifecycle.prepareInstallationChange = prepare;
    lifecycle.completeInstallationChange = complete;
    return lifecycle;
}

} // namespace NotepadAddonLifecycle
