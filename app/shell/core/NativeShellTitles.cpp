#include "shell/core/NativeShellTitles.h"

#include "domain/Localized.h"
#include "shell/core/SpaceNavigationTitle.h"
#include "state/AppState.h"

namespace NativeShellTitles {

QString title(AppState &state)
{
    if (state.navigation().showSettings())
        return localized(QStringLiteral("Settings"));
    const AppMode mode = state.navigation().mode();
    if (mode == AppMode::intelligence)
        return localized(QStringLiteral("Ask"));
    if (mode == AppMode::teamChat && state.teamChatView().teamChatActivityOpen())
        return localized(QStringLiteral("Activity"));
    return SpaceNavigationTitle::title(state);
}

QString subtitle(AppState &state)
{
    if (state.navigation().showSettings())
        return localized(toRaw(state.navigation().settingsSelectedPage()));
    return SpaceNavigationTitle::subtitle(state).value_or(QString());
}

QString windowTitle(const QString &title, const QString &subtitle)
{
    return subtitle.isEmpty() ? title : title + QStringLiteral(" — ") + subtitle;
}

QString windowTitle(AppState &state)
{
    return windowTitle(title(state), subtitle(state));
}

} // namespace NativeShellTitles
