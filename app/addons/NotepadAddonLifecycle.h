#pragma once

#include "addons/AddonRegistration.h"

// The hooks of the "notepad" add-on around its installation changes.
namespace NotepadAddonLifecycle {

// prepare: marks a notepad operation in progress and invalidates the add-on
// projections; when removing, first lets every queued local write finish;
// then records that the shared notepad needs a backfill.
// complete: clears the operation flag.
AddonLifecycle callbacks();

inline const QString backfillRequestedKey = QStringLiteral("collaboration.notepad.backfillRequested.v1");

} // namespace NotepadAddonLifecycle
