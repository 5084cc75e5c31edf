#include "shell/core/ShellSearch.h"

#include "domain/Localized.h"
#include "shell/core/ShellCommands.h"
#include "state/AppState.h"

#include <optional>

namespace ShellSearch {

QString prompt(AppMode mode)
{
    switch (mode) {
    case AppMode::focus:
        return localized(QStringLiteral("Search tasks"));
    case AppMode::mail:
        return localized(QStringLiteral("Search mail"));
    case AppMode::people:
        return localized(QStringLiteral("Search people"));
    case AppMode::teamChat:
        return localized(QStringLiteral("Search this channel"));
    default:
        return localized(QStringLiteral("Search"));
    }
}

bool filtersInPlace(AppMode mode)
{
    return mode == AppMode::mail || mode == AppMode::focus || mode == AppMode::people || mode == AppMode::teamChat;
}

bool isShown(AppState &state)
{
    if (state.navigation().showSettings())
        return false;
    return !(state.navigation().mode() == AppMode::teamChat && state.teamChatView().teamChatActivityOpen());
}

bool isEnabled(AppState &state)
{
    return filtersInPlace(state.navigation().mode()) || ShellCommands::canOpenGlobalSearch(state);
}

QString text(AppState &state, const QString &windowQuery)
{
    switch (state.navigation().mode()) {
    case AppMode::focus:
        return state.taskView().taskSearchQuery();
    case AppMode::mail:
        return state.mailView().filters().text;
    case AppMode::people:
        return state.peopleView().peopleSearchQuery();
    case AppMode::teamChat:
        return state.teamChatView().teamChatSearchQuery();
    default:
        return windowQuery;
    }
}

void setText(AppState &state, QString &windowQuery, const QString &typed)
{
    switch (state.navigation().mode()) {
    case AppMode::focus:
        state.taskView().taskSearchQuery.set(typed);
        return;
    case AppMode::mail: {
        SearchFilters filters = state.mailView().filters();
        filters.text = typed;
        state.mailView().filters.set(std::move(filters));
        return;
    }
    case AppMode::people:
        state.peopleView().peopleSearchQuery.set(typed);
        return;
    case AppMode::teamChat:
        state.teamChatView().teamChatSearchQuery.set(typed);
        return;
    default:
        windowQuery = typed;
        return;
    }
}

bool submit(AppState &state, QString &windowQuery)
{
    if (filtersInPlace(state.navigation().mode()) || !ShellCommands::canOpenGlobalSearch(state))
        return false;
    const QString trimmed = windowQuery.trimmed();
    windowQuery.clear();
    ShellCommands::openGlobalSearch(state, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    return true;
}

} // namespace ShellSearch
