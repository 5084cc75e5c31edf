#pragma once

#include "domain/AppMode.h"
#include "update/AppUpdatePhase.h"

// The one overlay the root view may lay over the main interface, and how the
// interface beneath looks while overlays are asked for.
enum class RootOverlay {
    none,
    softwareUpdate,
    weeklyRecap,
    commandPalette,
    globalSearch,
    notebookCapture,
    shortcutHelp,
};

struct RootOverlayRequests
{
    bool updatePresented = false;
    bool showWeeklyRecap = false;
    bool hasWeeklyRecap = false; // the recap's figures are loaded
    bool showCommandPalette = false;
    bool showGlobalSearch = false;
    bool showNotebookCapture = false;
    bool showShortcutHelp = false;
};

namespace RootOverlayRules {

// The first overlay by priority: update, weekly recap (only with its
// figures), command palette, global search, notebook capture, shortcut help.
RootOverlay chosen(const RootOverlayRequests &requests);

// Blurred (radius 16) while the weekly recap or the update screen is asked
// for; the flag alone decides, figures or not.
bool blursInterface(const RootOverlayRequests &requests);

// Disabled and hidden from accessibility while any overlay is asked for.
bool disablesInterface(const RootOverlayRequests &requests);

} // namespace RootOverlayRules

// The update footer under the spaces and the quick-capture toast's distance
// from the bottom edge.
namespace UpdateFooterRules {

// A progress phase shows the footer unless the update screen is up or the
// intelligence space (which has no footer) is selected.
bool showsFooter(AppMode selected, const AppUpdatePhase &phase, bool updatePresented);

// 16 points in the intelligence space; elsewhere 68 during a progress phase
// (whether or not the update screen is up), else 16.
int toastBottomPadding(AppMode selected, const AppUpdatePhase &phase);

} // namespace UpdateFooterRules
