#pragma once

#include "shell/core/PaletteEntry.h"

#include <QList>
#include <QString>

class AppState;

// The command palette's entries for the current account state, and running
// one. Built afresh on every evaluation, so rows follow the state (a message
// selected, an add-on enabled, the assistant shown elsewhere).
namespace CommandPaletteCatalog {

// In catalogue order: the spaces the sidebar offers and then Add-ons
// ("mode-<space>"), the add-ons with a sidebar entry ("addon-<id>"), the
// fixed commands, then "stop-work" and "make-task" where they apply. The
// notepad commands only while the notepad add-on is enabled; commands whose
// operation this build lacks are left out.
QList<PaletteEntry> commands(AppState &state);

// The last row while a query is typed: hands the query, as typed but trimmed
// of spaces and tabs, to the global search.
PaletteEntry searchHandoff(AppState &state, const QString &trimmedQuery);

// Records the entry as recent in the account's defaults, closes the palette,
// then performs the entry.
void run(AppState &state, const PaletteEntry &entry);

} // namespace CommandPaletteCatalog
