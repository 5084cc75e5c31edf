#pragma once

#include <QString>

class AppState;

namespace PrivateProjectNavigation {

// Shows the private project numbered `grantID` in the Projects space (the
// number is not checked against the loaded projects). Without the Projects
// add-on opens its store page and gives false; while the add-on is not
// usable (an installation change, restore, reset or switch runs) gives
// false and changes nothing.
bool openPrivateProjectInProjects(AppState &state, const QString &grantID);

} // namespace PrivateProjectNavigation
