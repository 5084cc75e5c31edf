#pragma once

#include "workspace/TeamProject.h"

#include <QFuture>

class AppState;

// The shared projects the state shows (SharedRecordsState::teamProjects):
// reloading them from the mirror, and bringing one to the front.
namespace TeamProjectsProjection {

// In demo mode: the demo lab is ready; otherwise: server, workspace and
// token are set and the member's role is "admin".
bool isTeamAdmin(AppState &state);

// Re-reads the mirror into teamProjects when shared projects may be reloaded
// (while collaboration changes are suspended only with the flag set) and a
// store is open. Drops the result when the gate, the store or the session
// changed meanwhile, and reads again while the link cache epoch keeps
// moving. Keeps the selection only while it names a listed project that is
// live (or removed, for an administrator). A failed read goes to
// teamProjectsSyncNote and leaves the list alone. Never fails.
QFuture<void> reloadTeamProjects(AppState &state, bool allowingSuspendedMutations);

// Shows `project`, as the current projection holds it, in the Projects
// space. Without the Projects add-on opens its store page instead. False
// when nothing was shown.
bool openTeamProjectInProjects(AppState &state, const TeamProject &project);

} // namespace TeamProjectsProjection
