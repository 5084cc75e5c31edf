#include "shell/core/SidebarSpaces.h"

#include "platform/UserDefaults.h"
#include "state/AppState.h"

#include <QCoreApplication>

namespace SidebarSpaces {

QString title(AppMode mode)
{
    if (mode == AppMode::intelligence)
        return QCoreApplication::translate("NativeSidebar", "Ask");
    return ::title(mode);
}

qint64 badgeCount(AppState &state, AppMode mode)
{
    switch (mode) {
    case AppMode::teamChat:
        return state.teamChatView().teamChatUnreadCount();
    case AppMode::review:
        return state.folderScopes().reviewDueCount();
    case AppMode::focus:
        return state.taskView().dueTodoCount();
    default:
        return 0;
    }
}

QString defaultsKey(Expansion expansion)
{
    switch (expansion) {
    case Expansion::mailFolders:
        return QStringLiteral("sidebarMailFoldersShown");
    case Expansion::askChats:
        return QStringLiteral("sidebarAskChatsShown");
    case Expansion::chatChannels:
        return QStringLiteral("sidebarChatChannelsShown");
    case Expansion::triageFolders:
        return QStringLiteral("sidebarTriageFoldersShown");
    }
    return QString();
}

bool isExpanded(const UserDefaults &defaults, Expansion expansion)
{
    return defaults.boolean(defaultsKey(expansion)).value_or(true);
}

void setExpanded(UserDefaults &defaults, Expansion expansion, bool expanded)
{
    defaults.setBoolean(defaultsKey(expansion), expanded);
}

} // namespace SidebarSpaces
