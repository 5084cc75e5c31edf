#include "addons/NotepadAddonLifecycle.h"

#include "platform/GuardedContinuation.h"
#include "state/AppState.h"

#include <QFuture>

namespace {

void requestBackfill(AppState &state)
{
    state.collaborationAccess().requestBackfill(TeamSyncFeature::notepad);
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

// The Log capture hot key exists only while the notepad is installed.
void installationStateDidLoad(AppState &state, const AddonInstallationState &installation)
{
    if (installation.wasEnabled == installation.isEnabled && !installation.isInitialLoad)
        return;
    state.keyboardSettings().applyGlobalCaptureHotKeys();
}

void resetAfterRestore(AppState &state)
{
    state.keyboardSettings().applyGlobalCaptureHotKeys();
}

} // namespace

namespace NotepadAddonLifecycle {

AddonLifecycle callbacks()
{
    AddonLifecycle lifecycle;
    lifecycle.prepareInstallationChange = prepare;
    lifecycle.completeInstallationChange = complete;
    lifecycle.installationStateDidLoad = installationStateDidLoad;
    lifecycle.resetAfterRestore = resetAfterRestore;
    return lifecycle;
}

} // namespace NotepadAddonLifecycle
