#pragma once

#include "domain/AppMode.h"

#include <QString>

class AppState;

// The toolbar search field of the main window. Four spaces filter their own
// list as the user types (the field edits that space's query in the state);
// the others keep the text in the window and hand it to global search on
// Return.
namespace ShellSearch {

// The field's placeholder for a space, localized.
QString prompt(AppMode mode);
// Mail, tasks, people and chat filter in place.
bool filtersInPlace(AppMode mode);
// No field while settings are shown or while chat shows its activity view.
bool isShown(AppState &state);
// The field takes text only where something answers it: a space that
// filters in place, or global search once it exists.
bool isEnabled(AppState &state);

// The text the field shows for the current space: the space's own query, or
// `windowQuery` for the spaces that do not filter in place.
QString text(AppState &state, const QString &windowQuery);
// Writes what the user typed to the same place text() reads from.
void setText(AppState &state, QString &windowQuery, const QString &typed);
// Return in the field. Spaces that filter in place do nothing, and so does
// every space while there is no global search to open (the text stays); the
// others clear `windowQuery` and open global search seeded with its trimmed
// text (no seed when nothing but white space was typed). True when global
// search was opened.
bool submit(AppState &state, QString &windowQuery);

} // namespace ShellSearch
