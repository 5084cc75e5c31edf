#pragma once

#include <QUrl>

// The desktop's web browser, through QDesktopServices (the desktop portal or
// xdg-open).
namespace DesktopBrowser {

// Opens `url` in the browser; false when the desktop could not. Any thread:
// from a worker the opening runs on the main thread, and a main thread that
// does not get to it within a few seconds counts as a failure.
bool open(const QUrl &url);

} // namespace DesktopBrowser
