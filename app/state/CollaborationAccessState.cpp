#include "state/CollaborationAccessState.h"

#include "chat/StoredTeamChannelAccess.h"
#include "domain/JsonDecoding.h"
#include "state/AccountSessionState.h"
#include "state/AddonsState.h"
#include "state/AppState.h"
#include "state/CollaborationSessionState.h"
#include "state/CollaborationSyncStatusState.h"
#include "state/NavigationState.h"
#include "state/SharedRecordsState.h"
#include "state/SidebarLayoutState.h"
#include "state/TeamChatViewState.h"

#include <QHash>
#include <QJsonDocument>

namespace {

// A capability record: a JSON object whose members are all texts.
std::optional<QHash<QString, QString>> capabilityRecord(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, QString> record;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        record.insert(it.key(), it.value().toString());
    }
    return record;
}

bool recordMatchesSession(const std::optional<QHash<QString, QString>> &record, const QString &serverURL,
                          const QString &workspaceID)
{
    return record && !serverURL.isEmpty() && !workspaceID.isEmpty() && record->value(QStringLiteral("serverURL")) == serverURL
           && record->value(QStringLiteral("workspaceID")) == workspaceID;
}

} // namespace

CollaborationAccessState::CollaborationAccessState(AppState &state)
    : m_state(state)
{
    for (TeamSyncFeature feature : allTeamSyncFeatures()) {
        enabled(feature).setChangeHandler([this, feature](const bool &previous) { onSwitchChanged(feature, previous); });
    }
    AddonFeatureReactions &reactions = m_state.addonOperations().reactions;
    reactions.collaborationFeaturePreferencesDidChange = [this] { collaborationFeaturePreferencesDidChange(); };
    reactions.projectsInstallationDidChange = [this] { projectsAddonInstallationDidChange(); };
}

CollaborationAccessState::~CollaborationAccessState()
{
    AddonFeatureReactions &reactions = m_state.addonOperations().reactions;
    reactions.collaborationFeaturePreferencesDidChange = nullptr;
    reactions.projectsInstallationDidChange = nullptr;
}

ObservableProperty<bool> &CollaborationAccessState::enabled(TeamSyncFeature feature)
{
    switch (feature) {
    case TeamSyncFeature::chat:
        return teamChatEnabled;
    case TeamSyncFeature::people:
        return teamPeopleEnabled;
    case TeamSyncFeature::projects:
        return teamProjectsEnabled;
    case TeamSyncFeature::notepad:
        return teamNotepadEnabled;
    case TeamSyncFeature::tasks:
        return teamTasksEnabled;
    case TeamSyncFeature::labLinks:
        break;
    }
    return teamLabLinksEnabled;
}

bool &CollaborationAccessState::backfillRequested(TeamSyncFeature feature)
{
    switch (feature) {
    case TeamSyncFeature::chat:
        return teamChatBackfillRequested;
    case TeamSyncFeature::people:
        return teamPeopleBackfillRequested;
    case TeamSyncFeature::projects:
        return teamProjectsBackfillRequested;
    case TeamSyncFeature::notepad:
        return teamNotepadBackfillRequested;
    case TeamSyncFeature::tasks:
        return teamTasksBackfillRequested;
    case TeamSyncFeature::labLinks:
        break;
    }
    return teamLabLinksBackfillRequested;
}

QString CollaborationAccessState::enabledKey(TeamSyncFeature feature)
{
    return QStringLiteral("collaboration.%1.enabled.v1").arg(toRaw(feature));
}

QString CollaborationAccessState::backfillRequestedKey(TeamSyncFeature feature)
{
    return QStringLiteral("collaboration.%1.backfillRequested.v1").arg(toRaw(feature));
}

void CollaborationAccessState::restore()
{
    UserDefaults &defaults = m_state.accountDefaults();
    const CollaborationSessionState &session = m_state.collaborationSession();
    const bool membership = session.hasExistingMembership();
    for (TeamSyncFeature feature : allTeamSyncFeatures()) {
        // Chat, people and projects were the first features: an account that
        // joined a lab before the switches existed keeps them on.
        const bool firstFeature = feature == TeamSyncFeature::chat || feature == TeamSyncFeature::people
                                  || feature == TeamSyncFeature::projects;
        enabled(feature).restore(
            loadCollaborationFeaturePreference(defaults, enabledKey(feature), firstFeature && membership,
                                               m_state.isDemo()));
        backfillRequested(feature) = defaults.boolean(backfillRequestedKey(feature)).value_or(false);
    }

    const StoredTeamFeatureAccess grant = loadTeamFeatureAccess(defaults);
    teamFeatureAccess.restore(grant.access);
    teamFeatureAccessVersion.restore(grant.version);

    if (const std::optional<QByteArray> bytes = defaults.data(StoredTeamChannelAccess::key)) {
        if (const auto channels = StoredTeamChannelAccess::restore(*bytes, session.teamServerURL(),
                                                                   session.teamWorkspaceID(), session.teamMemberID())) {
            teamChannelAccess.restore(channels->access);
            teamChannelAccessVersion.restore(channels->version);
            teamChannelAccessObserved.restore(true);
        }
    }

    const auto tasks = capabilityRecord(defaults.data(tasksCapabilityKey));
    const bool tasksMatch = recordMatchesSession(tasks, session.teamServerURL(), session.teamWorkspaceID());
    teamTasksSupported.restore(tasksMatch);
    teamTaskWorkflowsSupported.restore(tasksMatch && tasks->value(QStringLiteral("workflows")) == u"1");
    teamTaskArchivingSupported.restore(tasksMatch && tasks->value(QStringLiteral("archiving")) == u"1");
    teamLabLinksSupported.restore(recordMatchesSession(capabilityRecord(defaults.data(labLinksCapabilityKey)),
                                                       session.teamServerURL(), session.teamWorkspaceID()));

    // The space and the sidebar offer chat through these gates.
    m_state.navigation().teamChatSessionIsUsable = [this] { return isTeamChatSessionUsable(); };
    m_state.sidebarLayout().teamChatIsAvailable = [this] { return isTeamChatAvailable(); };
}

CollaborationAccessState::StoredTeamFeatureAccess
CollaborationAccessState::loadTeamFeatureAccess(const UserDefaults &defaults)
{
    if (const std::optional<QByteArray> bytes = defaults.data(featureAccessKey)) {
        if (std::optional<StoredTeamFeatureAccess> stored = StoredTeamFeatureAccess::decode(*bytes))
            return *stored;
    }
    return StoredTeamFeatureAccess{TeamSyncClient::MemberFeatureAccess::allAllowed(), 0};
}

bool CollaborationAccessState::loadCollaborationFeaturePreference(UserDefaults &defaults, const QString &key,
                                                                  bool hasExistingMembership, bool isDemoAccount)
{
    if (const std::optional<bool> stored = defaults.boolean(key))
        return *stored;
    const bool computed = hasExistingMembership || isDemoAccount;
    defaults.setBoolean(key, computed);
    return computed;
}

void CollaborationAccessState::onSwitchChanged(TeamSyncFeature feature, bool previous)
{
    const bool isOn = enabled(feature).get();
    if (isOn == previous)
        return;
    if (isOn)
        requestBackfill(feature);
    else
        clearPresentation(feature);
    m_state.accountDefaults().setBoolean(enabledKey(feature), isOn);
    collaborationFeaturePreferencesDidChange();
}

void CollaborationAccessState::clearPresentation(TeamSyncFeature feature)
{
    SharedRecordsState &records = m_state.sharedRecords();
    CollaborationSyncStatusState &status = m_state.collaborationSyncStatus();
    switch (feature) {
    case TeamSyncFeature::chat:
        m_state.teamChatView().hideTeamChatPresentation();
        return;
    case TeamSyncFeature::people:
        records.teamPeople.set({});
        records.teamPersonGroups.set({});
        records.teamPersonGroupMembers.set({});
        records.teamPersonGroupPendingIDs.set({});
        records.selectedTeamPersonID.set(std::nullopt);
        records.selectedTeamWorkspaceMemberID.set(std::nullopt);
        records.peopleOwnership.set(PeopleOwnership::privateDirectory);
        status.teamPeopleSyncNote.set(std::nullopt);
        return;
    case TeamSyncFeature::projects:
        ++records.teamProjectLinkCacheEpoch;
        records.teamProjects.set({});
        records.selectedTeamProjectID.set(std::nullopt);
        records.projectsOwnership.set(ProjectsOwnership::privateProjects);
        status.teamProjectsSyncNote.set(std::nullopt);
        return;
    case TeamSyncFeature::notepad:
        records.hideTeamNotepadPresentation();
        records.notepadOwnership.set(NotepadOwnership::privateNotepad);
        return;
    case TeamSyncFeature::tasks:
        records.selectedTeamTaskID.set(std::nullopt);
        records.teamTaskRevealRequest.set(std::nullopt);
        records.clearTeamTaskNotificationPresentation();
        records.teamTasks.set({});
        records.teamTaskWorkflows.set({});
        status.teamTasksSyncNote.set(std::nullopt);
        return;
    case TeamSyncFeature::labLinks:
        records.hideTeamLabLinksPresentation();
        return;
    }
}

void CollaborationAccessState::requestBackfill(TeamSyncFeature feature)
{
    backfillRequested(feature) = true;
    m_state.accountDefaults().setBoolean(backfillRequestedKey(feature), true);
}

void CollaborationAccessState::projectsAddonInstallationDidChange()
{
    if (!m_state.addons().enabledAddonIDs.get().contains(AddonOperations::projectsID))
        clearPresentation(TeamSyncFeature::projects);
    collaborationFeaturePreferencesDidChange();
}

void CollaborationAccessState::collaborationFeaturePreferencesDidChange()
{
    ++teamFeatureReconfigurationVersion;
    if (m_state.collaborationSyncStatus().teamCollaborationMutationsSuspended()
        || m_state.accountSession().accountSwitchInProgress() || teamFeatureReconfigurationTask)
        return;
    startReconfiguration();
}

void CollaborationAccessState::startReconfiguration()
{
    const int version = teamFeatureReconfigurationVersion;
    teamFeatureReconfigurationTask = version;
    // A task of its own on the main thread: the switch's setter returns first.
    QMetaObject::invokeMethod(
        &m_state,
        [this, version, session = m_state.accountSessionBoundary()] {
            if (!m_state.isCurrentSession(session)) {
                teamFeatureReconfigurationTask.reset();
                return;
            }
            const auto finished = [this, version, session](const std::optional<QString> &failure) {
                if (!m_state.isCurrentSession(session)) {
                    teamFeatureReconfigurationTask.reset();
                    return;
                }
                teamFeatureReconfigurationTask.reset();
                const bool superseded = teamFeatureReconfigurationVersion != version;
                if (superseded) {
                    // The newer request found this run under way: serve it now.
                    if (!m_state.collaborationSyncStatus().teamCollaborationMutationsSuspended()
                        && !m_state.accountSession().accountSwitchInProgress())
                        startReconfiguration();
                    return;
                }
                if (!failure)
                    return;
                for (TeamSyncFeature feature : allTeamSyncFeatures()) {
                    if (enabled(feature).get())
                        m_state.collaborationSyncStatus().syncNote(feature).set(*failure);
                }
            };
            if (runTeamFeatureReconfiguration)
                runTeamFeatureReconfiguration(finished);
            else
                finished(std::nullopt);
        },
        Qt::QueuedConnection);
}

void CollaborationAccessState::persistTeamFeatureAccess()
{
    const StoredTeamFeatureAccess stored{teamFeatureAccess(), teamFeatureAccessVersion()};
    m_state.accountDefaults().setData(featureAccessKey, stored.toJsonBytes());
}

void CollaborationAccessState::resetTeamFeatureAccess()
{
    if (!teamFeatureAccess().isAllAllowed() || teamFeatureAccessVersion() != 0)
        ++teamFeatureAccessEpoch;
    resetTeamChannelAccess();
    teamFeatureAccess.set(TeamSyncClient::MemberFeatureAccess::allAllowed());
    teamFeatureAccessVersion.set(0);
    m_state.accountDefaults().remove(featureAccessKey);
}

void CollaborationAccessState::resetTeamChannelAccess()
{
    if (teamChannelAccessObserved())
        ++teamFeatureAccessEpoch;
    teamChannelAccess.set(TeamSyncClient::MemberChannelAccess{});
    teamChannelAccessVersion.set(0);
    teamChannelAccessObserved.set(false);
    teamMemberChannelAccessSupported.set(false);
    m_state.accountDefaults().remove(StoredTeamChannelAccess::key);
}

bool CollaborationAccessState::collaborationIsReady() const
{
    if (m_state.collaborationSyncStatus().teamCollaborationMutationsSuspended())
        return false;
    const CollaborationSessionState &session = m_state.collaborationSession();
    return m_state.isDemo() ? session.demoCollaborationReady() : session.isTeamConfigured();
}

bool CollaborationAccessState::isTeamChatAvailable() const
{
    return collaborationIsReady() && teamChatEnabled() && teamFeatureAccess().chat;
}

bool CollaborationAccessState::isTeamPeopleAvailable() const
{
    return collaborationIsReady() && teamPeopleEnabled() && teamFeatureAccess().people;
}

bool CollaborationAccessState::isTeamProjectsAvailable() const
{
    AddonsState &addons = m_state.addons();
    const bool addonUsable = addons.enabledAddonIDs().contains(QStringLiteral("projects"))
                             && !addons.projectsAddonOperationInProgress();
    return collaborationIsReady() && teamProjectsEnabled() && teamFeatureAccess().projects && addonUsable;
}

bool CollaborationAccessState::isTeamTasksAvailable() const
{
    return collaborationIsReady() && teamTasksEnabled() && teamFeatureAccess().tasks && teamTasksSupported();
}

bool CollaborationAccessState::isTeamLabLinksAvailable() const
{
    return collaborationIsReady() && teamLabLinksEnabled() && teamFeatureAccess().labLinks && teamLabLinksSupported()
           && m_state.addons().enabledAddonIDs().contains(QStringLiteral("lab-links"));
}

bool CollaborationAccessState::isTeamNotepadSyncAvailable() const
{
    return collaborationIsReady() && teamNotepadEnabled() && teamFeatureAccess().notepad;
}

bool CollaborationAccessState::isTeamChatSessionUsable() const
{
    return teamChatEnabled() && (m_state.isDemo() || m_state.collaborationSession().isTeamConfigured());
}

QByteArray CollaborationAccessState::StoredTeamFeatureAccess::toJsonBytes() const
{
    return QByteArrayLiteral("{\"access\":") + access.toJsonBytes() + QByteArrayLiteral(",\"version\":")
           + QByteArray::number(version) + QByteArrayLiteral("}");
}

std::optional<CollaborationAccessState::StoredTeamFeatureAccess>
CollaborationAccessState::StoredTeamFeatureAccess::decode(const QByteArray &bytes)
{
    try {
        const QJsonObject object = Json::parseObject(bytes);
        StoredTeamFeatureAccess stored;
        stored.access = TeamSyncClient::MemberFeatureAccess::fromJson(Json::requireObject(object, QStringLiteral("access")));
        stored.version = Json::requireInt(object, QStringLiteral("version"));
        if (stored.version < 0)
            return std::nullopt;
        return stored;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}
