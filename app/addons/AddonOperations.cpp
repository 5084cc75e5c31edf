#include "addons/AddonOperations.h"

#include "accounts/MailAccountProfile.h"
#include "addons/AddonFutures.h"
#include "addons/AddonSidebar.h"
#include "platform/GuardedContinuation.h"
#include "state/AppLaunchOptions.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAddons, "quorvex.addons")

using namespace AddonFutures;

namespace {

using Failure = std::optional<QString>;

QFuture<void> orReady(const std::function<QFuture<void>()> &reaction)
{
    return reaction ? reaction() : ready();
}

void call(const std::function<void()> &reaction)
{
    if (reaction)
        reaction();
}

} // namespace

AddonOperations::AddonOperations(AppState &state)
    : m_state(state)
{
}

quint64 AddonOperations::generation() const
{
    return m_state.addons().addonProjectionGeneration.get();
}

void AddonOperations::advanceGeneration()
{
    // Unsigned arithmetic: wraps from the largest value to 0.
    m_state.addons().addonProjectionGeneration.set(generation() + 1);
}

bool AddonOperations::accountWideOperationRuns() const
{
    const bool restoring = reactions.isRestoringLocalBackup && reactions.isRestoringLocalBackup();
    const bool resetting = reactions.isResettingLocalData && reactions.isResettingLocalData();
    return restoring || resetting || m_state.accountSession().accountSwitchInProgress.get();
}

bool AddonOperations::isCurrentAddonStore(const StoreHandle &store) const
{
    const StoreHandle current = m_state.accountStore().current();
    return m_state.accountSessionBoundary().isActive && current && current == store;
}

QFuture<AddonOperations::StoreHandle> AddonOperations::obtainStore()
{
    if (StoreHandle current = m_state.accountStore().current())
        return ready(current);
    // Opening reads and may migrate the database: never on the main thread.
    return QtConcurrent::run([accountStore = m_state.accountStore().shared()] { return accountStore->ensure(); });
}

// ==== Loading ====

QFuture<void> AddonOperations::loadAddons()
{
    AddonsState &addons = m_state.addons();
    if (addons.addonOperationInProgress.get() || accountWideOperationRuns() || !m_state.accountSessionBoundary().isActive)
        return ready();
    addons.addonOperationInProgress.set(true);
    const quint64 startGeneration = generation();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    return obtainStore()
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, startGeneration, session](QFuture<StoreHandle> opened) -> QFuture<void> {
                  AddonsState &addons = m_state.addons();
                  if (const Failure failure = failureOf(opened)) {
                      if (m_state.isCurrentSession(session) && generation() == startGeneration)
                          addons.addonError.set(*failure);
                      addons.addonOperationInProgress.set(false);
                      return ready();
                  }
                  const StoreHandle store = opened.result();
                  return refreshAddonState(store).then(Continuation::host(), Continuation::guarded(&m_state, [this, store, startGeneration](Failure failure) {
                      AddonsState &addons = m_state.addons();
                      if (failure && isCurrentAddonStore(store) && generation() == startGeneration)
                          addons.addonError.set(*failure);
                      addons.addonOperationInProgress.set(false);
                  }));
              }))
        .unwrap();
}

QFuture<void> AddonOperations::loadSidebarAddons()
{
    QFuture<void> loaded = m_state.addons().addonsLoaded.get() ? ready() : loadAddons();
    return loaded.then(Continuation::host(), Continuation::guarded(&m_state, [this]() -> QFuture<void> {
        if (!m_state.isStandaloneDemoMode() || m_state.navigation().mode.get() != AppMode::addons)
            return ready();
        if (!AppLaunchOptions::fromProcess().demoModeRequested)
            return ready();
        const QString details = qEnvironmentVariable("QUORVEX_DEMO_ADDON_DETAILS");
        if (qEnvironmentVariableIsSet("QUORVEX_DEMO_ADDON_DETAILS")) {
            openAddonDetails(details);
            return ready();
        }
        if (!qEnvironmentVariableIsSet("QUORVEX_DEMO_ADDON"))
            return ready();
        const QString requested = qEnvironmentVariable("QUORVEX_DEMO_ADDON");
        QFuture<void> access = ready();
        if (requested == AddonsState::aiSubscriptionsAddonID)
            access = orReady(reactions.refreshAISubscriptionAccess);
        else if (requested == AddonsState::timesheetsAddonID)
            access = orReady(reactions.refreshTimesheetAccess);
        return access.then(Continuation::host(), Continuation::guarded(&m_state, [this, requested] { openAddon(requested); }));
    })).unwrap();
}

std::optional<QString> AddonOperations::addonOnScreen() const
{
    const AppMode mode = m_state.navigation().mode.get();
    const std::optional<QString> &selected = m_state.addons().selectedAddonID.get();
    for (const AddonDescriptor &descriptor : m_state.sidebarLayout().addonSidebarEntries()) {
        const bool workspaceShown =
            descriptor.destination.isWorkspace() && mode == AppMode::addons && selected == descriptor.id;
        if (workspaceShown || descriptor.destination.isSpace(mode))
            return descriptor.id;
    }
    return std::nullopt;
}

QFuture<std::optional<QString>> AddonOperations::refreshAddonState(StoreHandle store)
{
    const quint64 startGeneration = generation();
    return onStore(store, [](EmailStore &db) { return db.addonEnabledIDs(); })
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, store, startGeneration](QFuture<QSet<QString>> read) -> QFuture<Failure> {
                  if (const Failure failure = failureOf(read))
                      return ready(failure);
                  if (!isCurrentAddonStore(store) || generation() != startGeneration)
                      return ready(Failure());
                  return finishRefresh(store, startGeneration, read.result());
              }))
        .unwrap();
}

QFuture<std::optional<QString>> AddonOperations::finishRefresh(StoreHandle store, quint64 startGeneration,
                                                               QSet<QString> ids)
{
    AddonsState &addons = m_state.addons();
    NavigationState &navigation = m_state.navigation();

    const std::optional<QString> onScreen = addonOnScreen();
    const QSet<QString> previous = addons.enabledAddonIDs.get();
    const bool wasLoaded = addons.addonsLoaded.get();
    const bool projectsMembershipChanged = ids.contains(projectsID) != previous.contains(projectsID);
    const bool labLinksMembershipChanged = ids.contains(labLinksID) != previous.contains(labLinksID);
    const bool projectsChanged = wasLoaded ? projectsMembershipChanged : true;

    addons.enabledAddonIDs.set(ids);
    if (projectsMembershipChanged)
        call(reactions.projectsInstallationDidChange);
    if (labLinksMembershipChanged)
        applyLabLinksInstallation();

    // The add-on on screen was removed: back to the store.
    if (onScreen && !addons.effectiveEnabledAddonIDs().contains(*onScreen))
        navigation.mode.set(AppMode::addons);
    if (const std::optional<QString> selected = addons.selectedAddonID.get();
        selected && !hostedAddonIDs().contains(*selected))
        addons.selectedAddonID.set(std::nullopt);
    addons.addonsLoaded.set(true);

    for (const AddonDescriptor &descriptor : AddonRegistry::catalog().descriptors()) {
        const AddonRegistration *registration = AddonRegistry::catalog().registration(descriptor.id);
        if (!registration->lifecycle || !registration->lifecycle->installationStateDidLoad)
            continue;
        registration->lifecycle->installationStateDidLoad(
            m_state, AddonInstallationState{previous.contains(descriptor.id), ids.contains(descriptor.id), !wasLoaded});
    }

    if (projectsChanged && !addons.enabledAddonIDs.get().contains(projectsID)
        && navigation.mode.get() == AppMode::projects)
        openAddonDetails(projectsID);

    QFuture<void> workClock = ready();
    if (addons.enabledAddonIDs.get().contains(workTimeID)) {
        const QDateTime now = m_state.clock().now();
        workClock = (reactions.reloadWorkClockIfDayChanged ? reactions.reloadWorkClockIfDayChanged(now) : ready())
                        .then(Continuation::host(), Continuation::guarded(&m_state, [this, now] {
                            return reactions.reloadWorkClock ? reactions.reloadWorkClock(now) : ready();
                        }))
                        .unwrap();
    } else {
        clearWorkClockProjection();
    }

    auto stillCurrent = [this, store, startGeneration] {
        return isCurrentAddonStore(store) && generation() == startGeneration;
    };
    return workClock
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, stillCurrent]() -> QFuture<bool> {
                  if (!stillCurrent())
                      return ready(false);
                  return orReady(reactions.reloadLabLinks).then(Continuation::host(), Continuation::guarded(&m_state, [stillCurrent] { return stillCurrent(); }));
              }))
        .unwrap()
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, store, ids, stillCurrent](bool proceed) -> QFuture<Failure> {
                  if (!proceed)
                      return ready(Failure());
                  const bool seminars = ids.contains(labSeminarsID);
                  if (!seminars)
                      m_state.addonFeatures().seminarTalks.set({});
                  QFuture<QList<SeminarTalk>> talks = seminars
                      ? onStore(store, [](EmailStore &db) { return db.seminarTalks(); })
                      : ready(QList<SeminarTalk>());
                  return talks.then(Continuation::host(), Continuation::guarded(&m_state, [this, stillCurrent](QFuture<QList<SeminarTalk>> read) -> Failure {
                      if (const Failure failure = failureOf(read))
                          return failure;
                      if (!stillCurrent())
                          return Failure();
                      m_state.addonFeatures().seminarTalks.set(read.result());
                      m_state.addons().addonsLoaded.set(true);
                      m_state.addons().addonError.set(std::nullopt);
                      return Failure();
                  }));
              }))
        .unwrap()
        // A feature's reload that failed ends the refresh with its error.
        .then(Continuation::host(), Continuation::guarded(&m_state, [](QFuture<Failure> done) -> Failure {
            if (const Failure failure = failureOf(done))
                return failure;
            return done.result();
        }));
}

// ==== Operations ====

bool AddonOperations::beginAccountMutation(const QString &expectedAccountID)
{
    if (accountWideOperationRuns() || !m_state.accountSessionBoundary().isActive
        || MailAccountNames::lowerCaseID(m_state.accountProfileID()) != expectedAccountID)
        return false;
    ObservableProperty<int> &count = m_state.mailSyncStatus().activeAccountMutationCount;
    count.set(count.get() + 1);
    return true;
}

void AddonOperations::endAccountMutation()
{
    ObservableProperty<int> &count = m_state.mailSyncStatus().activeAccountMutationCount;
    Q_ASSERT(count.get() > 0);
    if (count.get() > 0)
        count.set(count.get() - 1);
}

QFuture<bool> AddonOperations::performAddonOperation(Operation operation)
{
    AddonsState &addons = m_state.addons();
    const AddonFeaturesState &features = m_state.addonFeatures();
    if (addons.addonOperationInProgress.get() || features.workClockOperationInProgress.get()
        || features.labLinksOperationInProgress.get())
        return ready(false);
    if (!beginAccountMutation(MailAccountNames::lowerCaseID(m_state.accountProfileID())))
        return ready(false);
    addons.addonOperationInProgress.set(true);
    addons.addonError.set(std::nullopt);

    auto end = [this](const Failure &failure, bool result) {
        if (failure) {
            qCInfo(lcAddons) << "An add-on operation failed:" << *failure;
            m_state.addons().addonError.set(*failure);
        }
        m_state.addons().addonOperationInProgress.set(false);
        endAccountMutation();
        return result;
    };
    return obtainStore()
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, operation, end](QFuture<StoreHandle> opened) -> QFuture<bool> {
                  if (const Failure failure = failureOf(opened))
                      return ready(end(failure, false));
                  const StoreHandle store = opened.result();
                  QFuture<void> running;
                  try {
                      running = operation(store);
                  } catch (...) {
                      return ready(end(StoreTask::describe(std::current_exception()), false));
                  }
                  return running
                      .then(Continuation::host(), Continuation::guarded(&m_state,
                            [this, store, end](QFuture<void> done) -> QFuture<bool> {
                                if (const Failure failure = failureOf(done))
                                    return ready(end(failure, false));
                                // The account changed meanwhile: nothing to refresh, nothing to report.
                                if (!isCurrentAddonStore(store))
                                    return ready(end(std::nullopt, false));
                                return refreshAddonState(store).then(Continuation::host(), Continuation::guarded(&m_state, [end](Failure failure) { return end(failure, !failure); }));
                            }))
                      .unwrap();
              }))
        .unwrap();
}

QFuture<bool> AddonOperations::setAddonEnabled(const QString &id, bool enabled)
{
    const AddonRegistration *registration = AddonRegistry::catalog().registration(id);
    const std::optional<AddonLifecycle> lifecycle = registration ? registration->lifecycle : std::nullopt;
    struct Progress
    {
        bool prepared = false;
        bool projectsStarted = false;
    };
    auto progress = std::make_shared<Progress>();

    Operation body = [this, id, enabled, lifecycle, progress](StoreHandle store) -> QFuture<void> {
        AddonsState &addons = m_state.addons();
        QFuture<void> before = ready();
        if (id == projectsID) {
            addons.projectsAddonOperationInProgress.set(true);
            progress->projectsStarted = true;
            advanceGeneration();
            // Project writes already queued finish against the old installation.
            before = m_state.localMutationQueue().flush().then(Continuation::host(), Continuation::guarded(&m_state, [this] {
                m_state.collaborationAccess().requestBackfill(TeamSyncFeature::projects);
            }));
        } else if (id == labLinksID) {
            advanceGeneration();
            m_state.collaborationAccess().requestBackfill(TeamSyncFeature::labLinks);
        }
        return before
            .then(Continuation::host(), Continuation::guarded(&m_state,
                  [this, enabled, lifecycle, progress]() -> QFuture<void> {
                      if (!lifecycle || !lifecycle->prepareInstallationChange)
                          return ready();
                      progress->prepared = true;
                      return lifecycle->prepareInstallationChange(m_state, enabled);
                  }))
            .unwrap()
            .then(Continuation::host(), Continuation::guarded(&m_state, [this, store, id, enabled] {
                const QDateTime now = m_state.clock().now();
                return onStore(store, [id, enabled, now](EmailStore &db) { db.addonSetEnabled(id, enabled, now); });
            }))
            .unwrap();
    };

    return performAddonOperation(body)
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, lifecycle, progress](bool result) -> QFuture<bool> {
                  if (!progress->prepared || !lifecycle->completeInstallationChange)
                      return ready(result);
                  return lifecycle->completeInstallationChange(m_state, result).then(Continuation::host(), Continuation::guarded(&m_state, [result] {
                      return result;
                  }));
              }))
        .unwrap()
        .then(Continuation::host(), Continuation::guarded(&m_state,
              [this, progress](bool result) -> QFuture<bool> {
                  if (!progress->projectsStarted)
                      return ready(result);
                  m_state.addons().projectsAddonOperationInProgress.set(false);
                  if (!result || !m_state.addons().enabledAddonIDs.get().contains(projectsID))
                      return ready(result);
                  call(reactions.collaborationFeaturePreferencesDidChange);
                  call(reactions.loadGrants);
                  return orReady(reactions.reloadTeamProjects).then(Continuation::host(), Continuation::guarded(&m_state, [result] { return result; }));
              }))
        .unwrap();
}

void AddonOperations::openAddon(const QString &id)
{
    const AddonRegistration *registration = AddonRegistry::catalog().registration(id);
    if (!registration)
        return;
    const AddonDescriptor &descriptor = registration->descriptor;
    if (descriptor.availability == AddonAvailability::optional) {
        bool usable = false;
        if (id == AddonsState::aiSubscriptionsAddonID) {
            usable = canOpenAISubscriptions();
        } else if (id == AddonsState::timesheetsAddonID) {
            const std::optional<TimesheetAccessProjection> access = m_state.addons().currentTimesheetAccess();
            usable = access && (access->installed || access->canConfigure);
        } else {
            const QList<AddonDescriptor> entries = m_state.sidebarLayout().addonSidebarEntries();
            usable = std::any_of(entries.cbegin(), entries.cend(),
                                 [&id](const AddonDescriptor &entry) { return entry.id == id; });
        }
        if (!usable)
            return;
    }
    NavigationState &navigation = m_state.navigation();
    const std::optional<AppMode> space = descriptor.destination.spaceMode();
    if (!space) {
        // The space setter clears both selections on entering the add-ons space.
        navigation.mode.set(AppMode::addons);
        m_state.addons().selectedAddonID.set(id);
    } else if (*space == AppMode::teamChat) {
        if (isTeamChatAvailable())
            navigation.mode.set(AppMode::teamChat);
    } else {
        navigation.mode.set(*space);
    }
}

void AddonOperations::openAddonDetails(const QString &id)
{
    if (!AddonRegistry::descriptor(id))
        return;
    m_state.navigation().mode.set(AppMode::addons);
    m_state.addons().selectedAddonDetailID.set(id);
}

QFuture<void> AddonOperations::reloadAddonsAfterRestore()
{
    AddonsState &addons = m_state.addons();
    AddonFeaturesState &features = m_state.addonFeatures();
    if (addonOnScreen())
        m_state.navigation().mode.set(AppMode::addons);
    advanceGeneration();
    addons.selectedAddonID.set(std::nullopt);
    addons.selectedAddonDetailID.set(std::nullopt);
    addons.enabledAddonIDs.set({});
    clearAISubscriptionAccess();
    clearTimesheetAccess();
    call(reactions.projectsInstallationDidChange);
    for (const AddonDescriptor &descriptor : AddonRegistry::catalog().descriptors()) {
        const AddonRegistration *registration = AddonRegistry::catalog().registration(descriptor.id);
        if (registration->lifecycle && registration->lifecycle->resetAfterRestore)
            registration->lifecycle->resetAfterRestore(m_state);
    }
    features.seminarTalks.set({});
    features.privateLabLinks.set({});
    features.privateLabLinkFavorites.set({});
    call(reactions.hideTeamLabLinksPresentation);
    features.labLinksReadGeneration.set(features.labLinksReadGeneration.get() + 1);
    features.labLinksError.set(std::nullopt);
    clearWorkClockProjection();
    addons.addonsLoaded.set(false);
    addons.addonError.set(std::nullopt);

    const StoreHandle store = m_state.accountStore().current();
    if (!store)
        return ready();
    return refreshAddonState(store).then(Continuation::host(), Continuation::guarded(&m_state, [this, store](Failure failure) {
        if (failure && isCurrentAddonStore(store))
            m_state.addons().addonError.set(*failure);
    }));
}

// ==== Derived values and neighbouring reactions ====

bool AddonOperations::isProjectsAvailableForUse() const
{
    return m_state.addons().enabledAddonIDs.get().contains(projectsID)
        && !m_state.addons().projectsAddonOperationInProgress.get() && !accountWideOperationRuns()
        && m_state.accountSessionBoundary().isActive;
}

bool AddonOperations::isTeamChatAvailable() const
{
    if (reactions.isTeamChatAvailable)
        return reactions.isTeamChatAvailable();
    return m_state.collaborationAccess().isTeamChatAvailable();
}

bool AddonOperations::canOpenAISubscriptions() const
{
    const std::optional<AISubscriptionAccessProjection> access = m_state.addons().currentAISubscriptionAccess();
    if (!access || !access->canAccess)
        return false;
    if (access->supportsParticipants)
        return access->installed || access->canConfigure;
    return m_state.addons().enabledAddonIDs.get().contains(AddonsState::aiSubscriptionsAddonID);
}

QSet<QString> AddonOperations::hostedAddonIDs() const
{
    QSet<QString> hosted = m_state.addons().effectiveEnabledAddonIDs();
    if (canOpenAISubscriptions())
        hosted.insert(AddonsState::aiSubscriptionsAddonID);
    const std::optional<TimesheetAccessProjection> timesheets = m_state.addons().currentTimesheetAccess();
    if (timesheets && (timesheets->installed || timesheets->canConfigure))
        hosted.insert(AddonsState::timesheetsAddonID);
    return hosted;
}

void AddonOperations::clearAISubscriptionAccess()
{
    AddonsState &addons = m_state.addons();
    addons.aiSubscriptionAccessGeneration.set(addons.aiSubscriptionAccessGeneration.get() + 1);
    addons.aiSubscriptionAccessProjection.set(std::nullopt);
    if (addons.selectedAddonID.get() == AddonsState::aiSubscriptionsAddonID)
        addons.selectedAddonID.set(std::nullopt);
}

void AddonOperations::clearTimesheetAccess()
{
    AddonsState &addons = m_state.addons();
    addons.timesheetAccessGeneration.set(addons.timesheetAccessGeneration.get() + 1);
    addons.timesheetAccessProjection.set(std::nullopt);
}

void AddonOperations::applyLabLinksInstallation()
{
    AddonFeaturesState &features = m_state.addonFeatures();
    features.labLinksReadGeneration.set(features.labLinksReadGeneration.get() + 1);
    if (!m_state.addons().enabledAddonIDs.get().contains(labLinksID)) {
        features.privateLabLinks.set({});
        features.privateLabLinkFavorites.set({});
        call(reactions.hideTeamLabLinksPresentation);
        features.labLinksError.set(std::nullopt);
    }
    call(reactions.collaborationFeaturePreferencesDidChange);
}

void AddonOperations::clearWorkClockProjection()
{
    AddonFeaturesState &features = m_state.addonFeatures();
    features.workClockReadGeneration.set(features.workClockReadGeneration.get() + 1);
    features.workSessionsToday.set({});
    features.workWeekBase.set(0);
    features.workClockDay.set(QString());
    features.workClockError.set(std::nullopt);
}
