#include "projects/PrivateProjectNavigation.h"

#include "state/AppState.h"

bool PrivateProjectNavigation::openPrivateProjectInProjects(AppState &state, const QString &grantID)
{
    AddonOperations &addons = state.addonOperations();
    if (!state.addons().enabledAddonIDs.get().contains(AddonOperations::projectsID)) {
        addons.openAddonDetails(AddonOperations::projectsID);
        return false;
    }
    if (!addons.isProjectsAvailableForUse())
        return false;
    SharedRecordsState &records = state.sharedRecords();
    records.selectedTeamProjectID.set(std::nullopt);
    if (records.projectsOwnership.get() != ProjectsOwnership::privateProjects)
        records.projectsOwnership.set(ProjectsOwnership::privateProjects);
    ProjectsState &projects = state.projects();
    projects.projectRevealGrantID.set(grantID);
    projects.selectedGrantId.set(grantID);
    state.navigation().mode.set(AppMode::projects);
    return true;
}
