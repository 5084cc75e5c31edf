#include "shell/core/ShellCommands.h"

#include "domain/ConnectionStatus.h"
#include "domain/Localized.h"
#include "state/AppState.h"
#include "store/OutgoingMailError.h"

namespace ShellCommands {

PendingOperations &pendingOperations()
{
    static PendingOperations operations;
    return operations;
}

bool isReady(AppState &state)
{
    return state.navigation().launchPhase.get() == LaunchPhase::ready;
}

bool addonEnabled(AppState &state, const QString &id)
{
    return state.addons().enabledAddonIDs.get().contains(id);
}

bool isRestoringLocalBackup(AppState &state)
{
    const std::function<bool()> &restoring = state.addonOperations().reactions.isRestoringLocalBackup;
    return restoring && restoring();
}

bool canSyncNow(AppState &state)
{
    return pendingOperations().syncNow && state.accountConnection().isConfigured()
        && state.accountConnection().hasImported.get() && !state.mailSyncStatus().isSyncing.get();
}

bool canSelectAdjacentEmail(AppState &state)
{
    return pendingOperations().selectAdjacentEmail && state.navigation().mode.get() == AppMode::mail
        && !state.navigation().showSettings.get();
}

bool canMakeTaskFromSelectedEmail(AppState &state)
{
    const PendingOperations &operations = pendingOperations();
    return operations.makeTaskFromSelectedEmail && operations.canMakeTaskFromSelectedEmail
        && operations.canMakeTaskFromSelectedEmail(state);
}

bool canStopWorkForToday(AppState &state)
{
    const PendingOperations &operations = pendingOperations();
    return operations.stopWorkClockForToday && operations.workClockHasStartedToday && isReady(state)
        && !state.addonFeatures().workClockOperationInProgress.get() && operations.workClockHasStartedToday(state);
}

bool canPresentQuickCapture(AppState &state)
{
    return pendingOperations().presentQuickCapture && isReady(state);
}

bool canOpenWeeklyRecap(AppState &state)
{
    return pendingOperations().openWeeklyRecap && isReady(state);
}

bool canSyncFromToolbar(AppState &state)
{
    return pendingOperations().syncNow && state.accountConnection().isConfigured()
        && !state.mailSyncStatus().isSyncing.get();
}

bool canOpenGlobalSearch(AppState &state)
{
    return pendingOperations().globalSearchOverlay && isReady(state);
}

bool canAddToNotebook(AppState &state)
{
    return pendingOperations().notebookCaptureOverlay && isReady(state);
}

bool canComposeNewMail(AppState &state)
{
    return pendingOperations().newMessageComposer && (state.accountConnection().isConfigured() || state.isDemo());
}

std::optional<QString> selectedEmailSubject(AppState &state)
{
    MailViewState &mail = state.mailView();
    const std::optional<QString> &selected = mail.selectedEmailID.get();
    if (!selected)
        return std::nullopt;
    for (const Email &email : mail.emails.get()) {
        if (email.id == *selected)
            return email.subject;
    }
    const std::optional<Email> &opened = mail.directlyOpenedEmail.get();
    if (opened && opened->id == *selected)
        return opened->subject;
    return std::nullopt;
}

QString assistantToggleTitle(AppState &state)
{
    return state.assistantPresentation().showAIChat.get() ? localized(QStringLiteral("Hide Assistant Sidebar"))
                                                          : localized(QStringLiteral("Show Assistant Sidebar"));
}

void showSpace(AppState &state, AppMode space)
{
    state.navigation().showSettings.set(false);
    state.navigation().mode.set(space);
}

void openAddon(AppState &state, const QString &id)
{
    state.navigation().showSettings.set(false);
    state.addonOperations().openAddon(id);
}

void newTask(AppState &state)
{
    showSpace(state, AppMode::focus);
    state.navigation().quickAddFocusRequest.mutate([](qint64 &request) { ++request; });
}

void newMail(AppState &state)
{
    if (!pendingOperations().newMessageComposer)
        return;
    if (isRestoringLocalBackup(state)) {
        state.accountConnection().status.set(ConnectionStatus::failed(
            OutgoingMailError(OutgoingMailError::Kind::restoreInProgress).localizedDescription()));
        return;
    }
    state.mailView().newMessageComposeRequest.set(NewMessageComposeRequest{QUuid::createUuid(), std::nullopt});
}

void toggleAssistant(AppState &state)
{
    // The property stores every assignment under "showAIChat".
    ObservableProperty<bool> &shown = state.assistantPresentation().showAIChat;
    shown.set(!shown.get());
}

void openGlobalSearch(AppState &state, const std::optional<QString> &seed)
{
    if (pendingOperations().globalSearchOverlay)
        state.navigation().openGlobalSearch(seed);
}

void addToNotebook(AppState &state)
{
    if (pendingOperations().notebookCaptureOverlay)
        state.navigation().showNotebookCapture.set(true);
}

void syncNow(AppState &state)
{
    if (pendingOperations().syncNow)
        pendingOperations().syncNow(state);
}

void selectAdjacentEmail(AppState &state, int offset)
{
    if (pendingOperations().selectAdjacentEmail)
        pendingOperations().selectAdjacentEmail(state, offset);
}

void makeTaskFromSelectedEmail(AppState &state)
{
    if (pendingOperations().makeTaskFromSelectedEmail)
        pendingOperations().makeTaskFromSelectedEmail(state);
}

void stopWorkForToday(AppState &state)
{
    if (pendingOperations().stopWorkClockForToday)
        pendingOperations().stopWorkClockForToday(state, state.clock().now());
}

void presentQuickCapture(AppState &state, GlobalHotKeys::Kind kind)
{
    if (pendingOperations().presentQuickCapture)
        pendingOperations().presentQuickCapture(state, kind);
}

void openWeeklyRecap(AppState &state)
{
    if (pendingOperations().openWeeklyRecap)
        pendingOperations().openWeeklyRecap(state, state.clock().now());
}

} // namespace ShellCommands
