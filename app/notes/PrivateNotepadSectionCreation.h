#pragma once

#include "addons/AddonResourceSource.h"
#include "notes/NotepadSection.h"

#include <QFuture>
#include <QString>

#include <optional>

class AppState;

namespace PrivateNotepadSections {

// The notepad add-on is installed, no notepad installation change, backup
// restore, local reset or account switch runs, and the session is active.
bool isNotepadAvailableForUse(AppState &state);

// Creates a private notepad section, for an add-on resource when `source` is
// given (one section per source: the existing one is returned), and adds it
// to the shown sections. Main thread; the store work runs on a worker. The
// future fails with NotepadSectionError (unavailable, emptyTitle),
// AddonResourceError (the resource checks, run again right before the write)
// or the store's error; a failed write also shows "Could not create
// section: " and the error in the status line.
QFuture<NotepadSection> createPrivateNotepadSection(AppState &state, const QString &title,
                                                    const QString &description,
                                                    const std::optional<AddonResourceSource> &source);

} // namespace PrivateNotepadSections
