#pragma once

#include <QString>

class AppState;

// The main window's navigation title and subtitle: settings, the assistant
// space and chat's activity view have fixed titles; every other space takes
// the space navigation title.
namespace NativeShellTitles {

QString title(AppState &state);
// Empty when there is no subtitle.
QString subtitle(AppState &state);
// What the window's title bar shows: the title, and the subtitle after a
// dash when there is one.
QString windowTitle(AppState &state);
QString windowTitle(const QString &title, const QString &subtitle);

} // namespace NativeShellTitles
