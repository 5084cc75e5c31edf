#pragma once

#include "domain/RawValue.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QKeyCombination>

#include <cstddef>
#include <optional>

// The spaces of the main window, in sidebar order. The raw text is how a space
// is saved in settings; the command palette names a space's command "mode-"
// followed by it.
enum class AppMode {
    today,
    intelligence,
    focus,
    admin,
    review,
    mail,
    files,
    calendar,
    projects,
    notepad,
    people,
    teamChat,
    addons,
};

QString toRaw(AppMode mode);
template<>
std::optional<AppMode> fromRaw<AppMode>(const QString &raw);

// Every space in declared order.
QList<AppMode> allAppModes();
// The spaces the sidebar, its settings page and the restoring of the last open
// space offer: every space except `admin`, in declared order.
QList<AppMode> visibleAppModes();

// The space's name in the sidebar, window title, menu and settings.
QString title(AppMode mode);
// Name of the symbol image shown beside the title.
QString icon(AppMode mode);
// The key of the go-to-space shortcut, as typed (lower-case letter or digit).
QChar shortcutKey(AppMode mode);
// The spaces whose shortcut also needs Alt: intelligence, team chat, add-ons.
bool usesOptionShortcut(AppMode mode);
// The go-to-space shortcut: Ctrl with the key, and Alt as well where
// `usesOptionShortcut` says so.
QKeyCombination shortcut(AppMode mode);
// The shortcut as shown: "Ctrl+" and the key as typed (digits stay digits), or
// "Ctrl+Alt+" and the key in upper case.
QString shortcutLabel(AppMode mode);

inline size_t qHash(AppMode mode, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(mode), seed);
}
