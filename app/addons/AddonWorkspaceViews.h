#pragma once

#include "addons/AddonRegistration.h"

// The workspace views of the built-in workspace add-ons, installed by the
// user-interface layer at start (the core library builds no widgets). A
// registration's workspace factory looks its view up here by add-on id.
namespace AddonWorkspaceViews {

// Makes `build` the view of add-on `addonID`, replacing an earlier one.
void install(const QString &addonID, AddonWorkspaceFactory build);
// Removes the view of `addonID` (tests).
void uninstall(const QString &addonID);

// The factory a workspace registration carries: builds the installed view,
// or returns null when none was installed.
AddonWorkspaceFactory factory(const QString &addonID);

} // namespace AddonWorkspaceViews
