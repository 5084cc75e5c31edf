#pragma once

#include <QString>

#include <optional>

class AppState;

// The title and subtitle the main window shows for the visible space: the
// title names the space or what it currently shows, the subtitle is a short
// status line of counts and scope. Pure reads of the state (main thread); the
// window calls them again whenever a value they read changes.
namespace SpaceNavigationTitle {

// Never empty.
QString title(AppState &state);
// None: no subtitle.
std::optional<QString> subtitle(AppState &state);

// "%@ · 1 member" for one member, else "%@ · %lld members", localized.
QString teamConnectionLabel(const QString &workspaceName, qint64 memberCount);

} // namespace SpaceNavigationTitle
