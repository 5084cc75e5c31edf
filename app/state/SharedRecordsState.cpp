#include "state/SharedRecordsState.h"

#include "accounts/MailAccountProfile.h"
#include "state/AppState.h"
#include "state/CollaborationSessionState.h"
#include "state/CollaborationSyncStatusState.h"
#include "state/PeopleViewState.h"
#include "state/ProjectsState.h"
#include "workspace/TeamProjectsProjection.h"

SharedRecordsState::SharedRecordsState(AppState &state)
    : m_state(state)
{
    selectedTeamPersonID.setChangeHandler(
        [this](const std::optional<QString> &) { labPersonSelected(selectedTeamWorkspaceMemberID); });
    selectedTeamWorkspaceMemberID.setChangeHandler(
        [this](const std::optional<QString> &) { labPersonSelected(selectedTeamPersonID); });
    selectedTeamProjectID.setChangeHandler([this](const std::optional<QString> &) {
        if (!selectedTeamProjectID())
            return;
        if (projectsOwnership() != ProjectsOwnership::labProjects)
            projectsOwnership.set(ProjectsOwnership::labProjects);
        ProjectsState &projects = m_state.projects();
        if (projects.selectedGrantId())
            projects.selectedGrantId.set(std::nullopt);
    });
    teamTaskAssignmentNotificationsEnabled.setChangeHandler([this](const bool &) {
        m_state.accountDefaults().setBoolean(assignmentNotificationsKey, teamTaskAssignmentNotificationsEnabled());
        if (!teamTaskAssignmentNotificationsEnabled())
            clearTeamTaskNotificationPresentation();
    });
    // Installing or removing Projects or Lab Links changes what is shown here.
    AddonFeatureReactions &reactions = m_state.addonOperations().reactions;
    reactions.hideTeamLabLinksPresentation = [this] { hideTeamLabLinksPresentation(); };
    reactions.reloadTeamProjects = [this] { return TeamProjectsProjection::reloadTeamProjects(m_state, false); };
}

SharedRecordsState::~SharedRecordsState()
{
    AddonFeatureReactions &reactions = m_state.addonOperations().reactions;
    reactions.hideTeamLabLinksPresentation = nullptr;
    reactions.reloadTeamProjects = nullptr;
}

void SharedRecordsState::restore()
{
    teamTaskAssignmentNotificationsEnabled.restore(
        m_state.accountDefaults().boolean(assignmentNotificationsKey).value_or(false));
    // The private selections leave the lab side through these.
    m_state.projects().showPrivateProjects = [this] { showPrivateProjects(); };
    m_state.peopleView().showPrivateDirectory = [this] { showPrivateDirectory(); };
}

void SharedRecordsState::labPersonSelected(ObservableProperty<std::optional<QString>> &other)
{
    // Runs for the property just set; `other` is the second lab selection.
    ObservableProperty<std::optional<QString>> &selected
        = &other == &selectedTeamPersonID ? selectedTeamWorkspaceMemberID : selectedTeamPersonID;
    if (!selected())
        return;
    if (peopleOwnership() != PeopleOwnership::labDirectory)
        peopleOwnership.set(PeopleOwnership::labDirectory);
    PeopleViewState &people = m_state.peopleView();
    if (people.selectedPersonID())
        people.selectedPersonID.set(std::nullopt);
    if (other())
        other.set(std::nullopt);
}

void SharedRecordsState::showPrivateProjects()
{
    if (projectsOwnership() != ProjectsOwnership::privateProjects)
        projectsOwnership.set(ProjectsOwnership::privateProjects);
    if (selectedTeamProjectID())
        selectedTeamProjectID.set(std::nullopt);
}

void SharedRecordsState::showPrivateDirectory()
{
    if (peopleOwnership() != PeopleOwnership::privateDirectory)
        peopleOwnership.set(PeopleOwnership::privateDirectory);
    if (selectedTeamPersonID())
        selectedTeamPersonID.set(std::nullopt);
    if (selectedTeamWorkspaceMemberID())
        selectedTeamWorkspaceMemberID.set(std::nullopt);
}

void SharedRecordsState::clearTeamTaskNotificationPresentation()
{
    if (m_state.isDemo())
        return;
    const QString accountID = MailAccountNames::lowerCaseID(m_state.accountProfileID());
    const QString workspaceID = m_state.collaborationSession().teamWorkspaceID();
    QMetaObject::invokeMethod(
        &m_state,
        [this, accountID, workspaceID, session = m_state.accountSessionBoundary()] {
            if (m_state.isCurrentSession(session) && withdrawTeamTaskNotifications)
                withdrawTeamTaskNotifications(accountID, workspaceID);
        },
        Qt::QueuedConnection);
}

void SharedRecordsState::hideTeamNotepadPresentation()
{
    teamNotepadItems.set({});
    teamNotepadQuery.set(TeamNotepadQuery{});
    teamNotepadTotalRoots.set(0);
    teamNotepadActiveRoots.set(0);
    teamNotepadArchivedRoots.set(0);
    m_state.collaborationSyncStatus().teamNotepadSyncNote.set(std::nullopt);
}

void SharedRecordsState::hideTeamLabLinksPresentation()
{
    teamLabLinksReadGeneration.mutate([](quint64 &generation) { ++generation; });
    teamLabLinks.set({});
    teamLabLinkFavorites.set({});
    m_state.collaborationSyncStatus().teamLabLinksSyncNote.set(std::nullopt);
}
