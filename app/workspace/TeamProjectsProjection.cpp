#include "workspace/TeamProjectsProjection.h"

#include "addons/AddonFutures.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

#include <algorithm>

using namespace AddonFutures;

namespace {

const QString kProjectsID = QStringLiteral("projects");

bool canReload(AppState &state, bool allowingSuspendedMutations)
{
    if (state.collaborationSyncStatus().teamCollaborationMutationsSuspended.get() && !allowingSuspendedMutations)
        return false;
    const CollaborationAccessState &access = state.collaborationAccess();
    const CollaborationSessionState &session = state.collaborationSession();
    const AddonsState &addons = state.addons();
    const bool labReady = state.isDemo() ? session.demoCollaborationReady.get() : session.isTeamConfigured();
    return labReady && access.teamProjectsEnabled.get() && access.teamFeatureAccess.get().projects
        && addons.enabledAddonIDs.get().contains(kProjectsID) && !addons.projectsAddonOperationInProgress.get()
        && state.accountSessionBoundary().isActive;
}

struct Reload
{
    AppState *state;
    bool allowingSuspendedMutations;
    std::shared_ptr<EmailStore> store;
    AccountSessionBoundary session;

    bool stillApplies() const
    {
        return canReload(*state, allowingSuspendedMutations) && state->accountStore().current() == store
            && state->isCurrentSession(session);
    }
};

QFuture<void> readOnce(Reload reload)
{
    const quint64 epoch = reload.state->sharedRecords().teamProjectLinkCacheEpoch;
    return onStore(reload.store, [](EmailStore &db) { return db.teamProjects(true); })
        .then(Continuation::host(), Continuation::guarded(reload.state,
              [reload, epoch](QFuture<QList<TeamProject>> read) -> QFuture<void> {
                  if (!reload.stillApplies())
                      return ready();
                  SharedRecordsState &records = reload.state->sharedRecords();
                  // A link changed while the mirror was read: the list may
                  // predate it.
                  if (records.teamProjectLinkCacheEpoch != epoch)
                      return readOnce(reload);
                  if (const std::optional<QString> failure = failureOf(read)) {
                      reload.state->collaborationSyncStatus().teamProjectsSyncNote.set(*failure);
                      return ready();
                  }
                  const QList<TeamProject> projects = read.result();
                  records.teamProjects.set(projects);
                  if (const std::optional<QString> selected = records.selectedTeamProjectID.get()) {
                      const bool admin = TeamProjectsProjection::isTeamAdmin(*reload.state);
                      const bool keep = std::any_of(projects.cbegin(), projects.cend(),
                                                    [&](const TeamProject &project) {
                                                        return project.id == *selected && (!project.isRemoved || admin);
                                                    });
                      if (!keep)
                          records.selectedTeamProjectID.set(std::nullopt);
                  }
                  return ready();
              }))
        .unwrap();
}

} // namespace

bool TeamProjectsProjection::isTeamAdmin(AppState &state)
{
    const CollaborationSessionState &session = state.collaborationSession();
    if (state.isDemo())
        return session.demoCollaborationReady.get();
    return session.isTeamConfigured() && session.teamRole.get() == QStringLiteral("admin");
}

QFuture<void> TeamProjectsProjection::reloadTeamProjects(AppState &state, bool allowingSuspendedMutations)
{
    if (!canReload(state, allowingSuspendedMutations))
        return ready();
    std::shared_ptr<EmailStore> store = state.accountStore().current();
    if (!store)
        return ready();
    return readOnce(Reload{&state, allowingSuspendedMutations, std::move(store), state.accountSessionBoundary()});
}

bool TeamProjectsProjection::openTeamProjectInProjects(AppState &state, const TeamProject &project)
{
    if (!state.addons().enabledAddonIDs.get().contains(kProjectsID)) {
        state.addonOperations().openAddonDetails(kProjectsID);
        return false;
    }
    if (!state.collaborationAccess().isTeamProjectsAvailable())
        return false;
    SharedRecordsState &records = state.sharedRecords();
    const QList<TeamProject> &projects = records.teamProjects.get();
    const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                    [&project](const TeamProject &listed) { return listed.id == project.id; });
    if (found == projects.cend() || (found->isRemoved && !isTeamAdmin(state)))
        return false;
    const QString id = found->id;
    state.projects().selectedGrantId.set(std::nullopt);
    records.selectedTeamProjectID.set(id);
    if (records.projectsOwnership.get() != ProjectsOwnership::labProjects)
        records.projectsOwnership.set(ProjectsOwnership::labProjects);
    state.navigation().mode.set(AppMode::projects);
    return true;
}
