#pragma once

#include "domain/AppMode.h"
#include "platform/GlobalHotKeys.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class AppState;

// The commands the menu bar and the command palette share. Each is a thin
// trigger: it sets a flag or request counter of the account state, switches
// the space, or calls one operation of another subsystem; the views that
// watch that state do the work. Main thread only.
namespace ShellCommands {

// Operations of subsystems this build does not contain yet. Each is unset
// until its subsystem installs it; a command that needs an unset operation
// is disabled in the menu and left out of the palette, so nothing looks as
// if it ran when it did not. The asynchronous ones start their work and
// return at once; outcomes reach the status line through the subsystem.
struct PendingOperations
{
    std::function<void(AppState &)> syncNow;
    // -1 previous, +1 next, in the mail list's visible order.
    std::function<void(AppState &, int offset)> selectAdjacentEmail;
    std::function<bool(AppState &)> canMakeTaskFromSelectedEmail;
    std::function<void(AppState &)> makeTaskFromSelectedEmail;
    // Whether today's work clock has left `notStarted`.
    std::function<bool(AppState &)> workClockHasStartedToday;
    std::function<void(AppState &, const QDateTime &now)> stopWorkClockForToday;
    std::function<void(AppState &, GlobalHotKeys::Kind kind)> presentQuickCapture;
    std::function<void(AppState &, const QDateTime &now)> openWeeklyRecap;

    // Views that answer a request flag of the state rather than operations:
    // set by the view once it presents that request. Until then raising the
    // request would show nothing, so the commands that raise it are disabled.
    bool globalSearchOverlay = false;
    bool notebookCaptureOverlay = false;
    bool newMessageComposer = false;
};

// Process-wide: the operations act on the account state they are given.
PendingOperations &pendingOperations();

inline const QString notepadAddonID = QStringLiteral("notepad");
inline const QString workTimeAddonID = QStringLiteral("work-time");

// --- Readings ---

bool isReady(AppState &state);
bool addonEnabled(AppState &state, const QString &id);
bool isRestoringLocalBackup(AppState &state);
bool canSyncNow(AppState &state);
bool canSelectAdjacentEmail(AppState &state);
bool canMakeTaskFromSelectedEmail(AppState &state);
bool canStopWorkForToday(AppState &state);
bool canPresentQuickCapture(AppState &state);
bool canOpenWeeklyRecap(AppState &state);
// The toolbar's rule for its Sync button: a configured account that is not
// syncing (the menu item also waits for the first import).
bool canSyncFromToolbar(AppState &state);
// Search Everything, from the menu, the palette or the toolbar field.
bool canOpenGlobalSearch(AppState &state);
// Add to Notebook (the notepad add-on decides whether the command is shown).
bool canAddToNotebook(AppState &state);
// New Mail from the menu or the toolbar: a composer to open, and a configured
// account or the demo account to write from.
bool canComposeNewMail(AppState &state);
// The subject of the message selected in the mail list; none without one.
std::optional<QString> selectedEmailSubject(AppState &state);
// "Hide Assistant Sidebar" or "Show Assistant Sidebar".
QString assistantToggleTitle(AppState &state);

// --- Commands ---

// Closes the settings, then shows the space.
void showSpace(AppState &state, AppMode space);
// Closes the settings, then opens the add-on.
void openAddon(AppState &state, const QString &id);
// Closes the settings, shows the Tasks space and asks its quick-add field
// for the focus.
void newTask(AppState &state);
// Asks for an empty new message; during a local backup restore shows why it
// cannot instead. Nothing without a composer.
void newMail(AppState &state);
void toggleAssistant(AppState &state);
// Nothing without the global search overlay.
void openGlobalSearch(AppState &state, const std::optional<QString> &seed);
// Opens the notebook capture; nothing without its overlay.
void addToNotebook(AppState &state);
// The pending operations: each does nothing while its operation is unset.
void syncNow(AppState &state);
void selectAdjacentEmail(AppState &state, int offset);
void makeTaskFromSelectedEmail(AppState &state);
void stopWorkForToday(AppState &state);
void presentQuickCapture(AppState &state, GlobalHotKeys::Kind kind);
void openWeeklyRecap(AppState &state);

} // namespace ShellCommands
