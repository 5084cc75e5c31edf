#include "shell/core/RootOverlay.h"

namespace RootOverlayRules {

RootOverlay chosen(const RootOverlayRequests &requests)
{
    if (requests.updatePresented)
        return RootOverlay::softwareUpdate;
    if (requests.showWeeklyRecap && requests.hasWeeklyRecap)
        return RootOverlay::weeklyRecap;
    if (requests.showCommandPalette)
        return RootOverlay::commandPalette;
    if (requests.showGlobalSearch)
        return RootOverlay::globalSearch;
    if (requests.showNotebookCapture)
        return RootOverlay::notebookCapture;
    if (requests.showShortcutHelp)
        return RootOverlay::shortcutHelp;
    return RootOverlay::none;
}

bool blursInterface(const RootOverlayRequests &requests)
{
    return requests.showWeeklyRecap || requests.updatePresented;
}

bool disablesInterface(const RootOverlayRequests &requests)
{
    return requests.showWeeklyRecap || requests.updatePresented || requests.showCommandPalette
        || requests.showNotebookCapture || requests.showShortcutHelp || requests.showGlobalSearch;
}

} // namespace RootOverlayRules

namespace UpdateFooterRules {

bool showsFooter(AppMode selected, const AppUpdatePhase &phase, bool updatePresented)
{
    return selected != AppMode::intelligence && !updatePresented && phase.isProgressPhase();
}

int toastBottomPadding(AppMode selected, const AppUpdatePhase &phase)
{
    if (selected == AppMode::intelligence)
        return 16;
    return phase.isProgressPhase() ? 68 : 16;
}

} // namespace UpdateFooterRules
