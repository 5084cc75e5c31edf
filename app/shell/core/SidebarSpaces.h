#pragma once

#include "domain/AppMode.h"

#include <QString>

class AppState;
class UserDefaults;

// The space rows of the sidebar: their titles, badges and the remembered
// expansion of the four rows that unfold.
namespace SidebarSpaces {

// "Ask" for the intelligence space, the space's title otherwise.
QString title(AppMode mode);
// Due tasks, waiting triage cards or unread chat messages; 0 (no badge) for
// the other spaces. Never capped.
qint64 badgeCount(AppState &state, AppMode mode);

// The four rows that unfold, each remembered in the standard defaults.
enum class Expansion { mailFolders, askChats, chatChannels, triageFolders };

QString defaultsKey(Expansion expansion);
// True when nothing (or no Bool) is stored.
bool isExpanded(const UserDefaults &defaults, Expansion expansion);
void setExpanded(UserDefaults &defaults, Expansion expansion, bool expanded);

} // namespace SidebarSpaces
