#include "addons/AddonResources.h"

#include "accounts/MailAccountProfile.h"
#include "addons/AddonFutures.h"
#include "addons/AddonResourceContext.h"
#include "platform/GuardedContinuation.h"
#include "projects/PrivateProjectNavigation.h"
#include "state/AppState.h"
#include "store/EmailStore.h"
#include "workspace/TeamProjectsProjection.h"

#include <QPromise>
#include <QTimer>

#include <algorithm>

using namespace AddonFutures;

namespace {

[[noreturn]] void refuse(AddonResourceError::Kind kind)
{
    throw AddonResourceError(kind);
}

// A future that finishes from the event loop, so that what is chained to it
// runs as a task of its own and never before the caller returned.
QFuture<void> nextTurn()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QTimer::singleShot(0, Continuation::host(), [promise] { promise->finish(); });
    return future;
}

} // namespace

AddonResources::AddonResources(AppState &state)
    : m_state(state)
{
}

QString AddonResources::currentSessionID() const
{
    return MailAccountNames::lowerCaseID(m_state.accountSessionBoundary().id);
}

AddonResourceSource AddonResources::projectResourceSource(const TeamProject &project) const
{
    return AddonResourceSource{
        AddonOperations::projectsID,
        AddonResourceContext::teamProjectEntityType,
        project.id,
        project.title,
        AddonResourceScope::lab(m_state.collaborationSession().teamServerURL.get(),
                                AddonResourceContext::currentWorkspaceID(m_state)),
    };
}

QFuture<void> AddonResources::openAddonResourceSource(const AddonResourceSource &source)
{
    if (!m_state.accountSessionBoundary().isActive)
        return ready();
    if (!m_state.addons().enabledAddonIDs.get().contains(AddonOperations::projectsID)) {
        m_state.addonOperations().openAddonDetails(AddonOperations::projectsID);
        return ready();
    }
    const std::shared_ptr<EmailStore> store = m_state.accountStore().current();
    const QString sessionID = currentSessionID();

    return nextTurn()
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, source, store, sessionID] {
            if (!store)
                return ready();
            return source.scope.kind == AddonResourceScope::Kind::lab ? openLabSource(source, store, sessionID)
                                                                       : openPrivateSource(source, store, sessionID);
        }))
        .unwrap()
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, sessionID](QFuture<void> done) {
            const std::optional<QString> failure = failureOf(done);
            // A refusal that concerns a session no longer shown is dropped.
            if (failure && currentSessionID() == sessionID)
                m_state.accountConnection().status.set(ConnectionStatus::failed(*failure));
        }));
}

QFuture<void> AddonResources::openLabSource(const AddonResourceSource &source,
                                            const std::shared_ptr<EmailStore> &store, const QString &sessionID)
{
    if (source.entityType != AddonResourceContext::teamProjectEntityType)
        refuse(AddonResourceError::Kind::invalidSource);
    const AddonResourceContext captured = AddonResourceContext::capture(m_state);
    AddonResourceChecks::requireReachableSource(m_state, source, captured);

    return TeamProjectsProjection::reloadTeamProjects(m_state, false)
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, source, store, sessionID,
                                                                     serverURL = captured.serverURL,
                                                                     workspaceID = captured.workspaceID] {
            const bool changed = currentSessionID() != sessionID || m_state.accountStore().current() != store
                || m_state.collaborationSession().teamServerURL.get() != serverURL
                || AddonResourceContext::currentWorkspaceID(m_state) != workspaceID;
            if (changed || !m_state.addonOperations().isProjectsAvailableForUse())
                return;
            const QList<TeamProject> &projects = m_state.sharedRecords().teamProjects.get();
            const auto found = std::find_if(projects.cbegin(), projects.cend(), [&source](const TeamProject &project) {
                return project.id == source.entityID && !project.isRemoved;
            });
            if (found == projects.cend())
                refuse(AddonResourceError::Kind::sourceUnavailable);
            const TeamProject project = *found;
            if (!TeamProjectsProjection::openTeamProjectInProjects(m_state, project))
                refuse(AddonResourceError::Kind::sourceUnavailable);
        }));
}

QFuture<void> AddonResources::openPrivateSource(const AddonResourceSource &source,
                                                const std::shared_ptr<EmailStore> &store, const QString &sessionID)
{
    if (source.entityType != AddonResourceContext::grantEntityType)
        refuse(AddonResourceError::Kind::invalidSource);
    return onStore(store, [](EmailStore &db) { return db.grants(); })
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, source, store, sessionID](
                                                                        QFuture<QList<Grant>> read) {
            const QList<Grant> grants = read.result(); // a store failure is reported by the caller
            if (currentSessionID() != sessionID || m_state.accountStore().current() != store
                || !m_state.addonOperations().isProjectsAvailableForUse())
                return;
            const bool exists = std::any_of(grants.cbegin(), grants.cend(),
                                            [&source](const Grant &grant) { return grant.id == source.entityID; });
            if (!exists)
                refuse(AddonResourceError::Kind::sourceUnavailable);
            PrivateProjectNavigation::openPrivateProjectInProjects(m_state, source.entityID);
        }));
}
