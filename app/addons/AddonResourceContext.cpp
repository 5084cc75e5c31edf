#include "addons/AddonResourceContext.h"

#include "accounts/MailAccountProfile.h"
#include "addons/AddonRegistry.h"
#include "state/AppState.h"

namespace {

void addonResourceContextRefuse(AddonResourceError::Kind kind)
{
    throw AddonResourceError(kind);
}

} // namespace

QString AddonResourceContext::currentWorkspaceID(AppState &state)
{
    return state.isDemo() ? demoWorkspaceID : state.collaborationSession().teamWorkspaceID.get();
}

AddonResourceContext AddonResourceContext::capture(AppState &state)
{
    AddonResourceContext context;
    context.accountID = MailAccountNames::lowerCaseID(state.accountProfileID());
    context.sessionID = MailAccountNames::lowerCaseID(state.accountSessionBoundary().id);
    context.store = state.accountStore().current();
    context.installationGeneration = state.addons().addonProjectionGeneration.get();
    context.serverURL = state.collaborationSession().teamServerURL.get();
    context.workspaceID = currentWorkspaceID(state);
    return context;
}

void AddonResourceChecks::requireCurrentContext(AppState &state, const AddonResourceContext &captured)
{
    if (AddonResourceContext::capture(state) != captured || !state.accountSessionBoundary().isActive
        || state.addonOperations().accountWideOperationRuns())
        addonResourceContextRefuse(AddonResourceError::Kind::staleSession);
}

void AddonResourceChecks::requireUsableAddon(AppState &state, const QString &addonID,
                                             AddonResourceCapability capability)
{
    const AddonRegistration *registration = AddonRegistry::catalog().registration(addonID);
    if (!registration || !registration->resourceCapabilities.contains(capability)
        || state.addons().addonOperationInProgress.get())
        addonResourceContextRefuse(AddonResourceError::Kind::unavailable);
    if (registration->descriptor.availability == AddonAvailability::optional
        && !state.addons().enabledAddonIDs.get().contains(addonID))
        addonResourceContextRefuse(AddonResourceError::Kind::unavailable);
}

void AddonResourceChecks::requireAcceptableSource(const AddonResourceSource &source)
{
    const bool lab = source.scope.kind == AddonResourceScope::Kind::lab;
    const QString &expectedType = lab ? AddonResourceContext::teamProjectEntityType
                                      : AddonResourceContext::grantEntityType;
    if (source.entityID.isEmpty() || source.entityType != expectedType)
        addonResourceContextRefuse(AddonResourceError::Kind::invalidSource);
}

void AddonResourceChecks::requireReachableSource(AppState &state, const AddonResourceSource &source,
                                                 const AddonResourceContext &captured)
{
    if (source.scope.kind != AddonResourceScope::Kind::lab)
        return;
    if (source.scope.serverURL != captured.serverURL || source.scope.workspaceID != captured.workspaceID
        || !state.collaborationAccess().isTeamProjectsAvailable())
        addonResourceContextRefuse(AddonResourceError::Kind::sourceUnavailable);
}
