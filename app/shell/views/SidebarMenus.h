#pragma once

#include "domain/TeamChannel.h"
#include "store/MailFolder.h"

class AppState;
class QMenu;
class SidebarFolderDialogs;

// The context menus of the sidebar's rows. An item whose operation the
// account does not offer in this build is shown disabled. Actions are bound
// to the dialogs object, so a menu that outlives the sidebar does nothing.
namespace SidebarMenus {

// The Mail row: "New Folder…".
void fillMailSpaceMenu(QMenu &menu, AppState &state, SidebarFolderDialogs &dialogs);
void fillMailFolderMenu(QMenu &menu, AppState &state, SidebarFolderDialogs &dialogs, const MailFolder &folder);
void fillTriageFolderMenu(QMenu &menu, AppState &state, SidebarFolderDialogs &dialogs, const MailFolder &folder,
                          qint64 count);
void fillChannelMenu(QMenu &menu, AppState &state, const TeamChannel &channel);

} // namespace SidebarMenus
