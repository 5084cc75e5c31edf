#pragma once

#include "chat/TeamAvailability.h"
#include "collab/TeamCollaborationMember.h"
#include "collab/TeamMemberPresence.h"
#include "collab/TeamSyncClient.h"
#include "lab/TeamLabLink.h"
#include "notes/NotePersistenceQueue.h"
#include "notes/NotepadOwnership.h"
#include "people/PeopleRosterOptions.h"
#include "projects/ProjectsOwnership.h"
#include "state/ObservableProperty.h"
#include "workspace/TeamNoteItem.h"
#include "workspace/TeamNotepadQuery.h"
#include "workspace/TeamPerson.h"
#include "workspace/TeamPersonGroup.h"
#include "workspace/TeamProject.h"
#include "workspace/TeamTaskItem.h"
#include "workspace/TeamTaskWorkflow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;

// What the lab's shared spaces draw (people and groups, projects, tasks, the
// notepad, lab links) and the member directory with presence and
// availability. Filled by the shared-workspace, lab-link and membership code;
// the screens write the selections. Choosing a lab entry leaves it the only
// selection of its space and shows the lab side; only the assignment
// notification switch is kept (account defaults).
class SharedRecordsState
{
public:
    explicit SharedRecordsState(AppState &state);
    ~SharedRecordsState();

    void restore();

    // ==== People and groups ====
    ObservableProperty<QList<TeamPerson>> teamPeople;
    ObservableProperty<QList<TeamPersonGroup>> teamPersonGroups;
    ObservableProperty<QHash<QString, QSet<TeamPersonGroupMemberReference>>> teamPersonGroupMembers;
    // Groups with people operations still unpushed in the outbox.
    ObservableProperty<QStringList> teamPersonGroupPendingIDs;
    ObservableProperty<std::optional<QString>> selectedTeamPersonID;
    ObservableProperty<std::optional<QString>> selectedTeamWorkspaceMemberID;
    ObservableProperty<PeopleOwnership> peopleOwnership{PeopleOwnership::privateDirectory};
    // Stored messages from private people who are in the lab (not blocked).
    ObservableProperty<int> teamMailCount{0};

    // ==== Projects ====
    ObservableProperty<QList<TeamProject>> teamProjects;
    ObservableProperty<std::optional<QString>> selectedTeamProjectID;
    ObservableProperty<ProjectsOwnership> projectsOwnership{ProjectsOwnership::privateProjects};
    // Raised to invalidate cached links between private and shared projects.
    quint64 teamProjectLinkCacheEpoch = 0;

    // ==== Tasks ====
    ObservableProperty<QList<TeamTaskItem>> teamTasks;
    ObservableProperty<TeamTaskWorkflowSnapshot> teamTaskWorkflows;
    ObservableProperty<QList<TeamSyncClient::Member>> teamTaskAssignees;
    ObservableProperty<std::optional<QString>> selectedTeamTaskID;
    // A fresh value asks the focus view to reveal selectedTeamTaskID once.
    ObservableProperty<std::optional<QUuid>> teamTaskRevealRequest;
    // Account defaults; every set writes, and switching off withdraws the
    // shared-task notifications already delivered.
    ObservableProperty<bool> teamTaskAssignmentNotificationsEnabled{false};

    // ==== Notepad ====
    ObservableProperty<QList<TeamNoteItem>> teamNotepadItems;
    ObservableProperty<NotepadOwnership> notepadOwnership{NotepadOwnership::privateNotepad};
    ObservableProperty<TeamNotepadQuery> teamNotepadQuery;
    ObservableProperty<int> teamNotepadTotalRoots{0};
    ObservableProperty<int> teamNotepadActiveRoots{0};
    ObservableProperty<int> teamNotepadArchivedRoots{0};
    ObservableProperty<std::optional<QString>> teamNotepadDraftNote;
    // Raised when the lab notepad drafts are reset; the views reload theirs.
    ObservableProperty<quint64> teamNotepadDraftResetEpoch{0};
    std::optional<QString> teamNotepadDraftFailureScope;
    NotePersistenceQueue teamNotepadDraftPersistenceQueue;
    ObservableProperty<QSet<QString>> teamNotepadAuthorizedMemberIDs;

    // ==== Lab links ====
    ObservableProperty<QList<TeamLabLinkItem>> teamLabLinks;
    ObservableProperty<QSet<QString>> teamLabLinkFavorites;
    ObservableProperty<quint64> teamLabLinksReadGeneration{0};

    // ==== Member directory, presence and availability ====
    ObservableProperty<QList<TeamCollaborationMember>> teamCollaborationMembers;
    ObservableProperty<QHash<QString, QString>> teamMemberEmailsByID;
    ObservableProperty<QSet<QString>> teamActiveMemberIDs;
    // The lists above come from the cached directory, not a fresh answer.
    ObservableProperty<bool> teamMemberDirectoryIsCached{false};
    ObservableProperty<std::optional<QDateTime>> teamMemberDirectoryUpdatedAt;
    ObservableProperty<QHash<QString, TeamMemberPresence>> teamMemberPresenceByID;
    ObservableProperty<std::optional<TeamAvailabilityPreferences>> teamAvailabilityPreferences;
    ObservableProperty<QHash<QString, TeamMemberAvailability>> teamAvailabilityByMemberID;
    ObservableProperty<bool> teamAvailabilityEditorOpen{false};
    QDateTime teamAvailabilityRefreshedAt; // invalid: the distant past

    // Withdraws the delivered shared-task notifications of an account (lower-
    // case id) and workspace; installed by the notification layer. Until then
    // there is nothing delivered to withdraw.
    std::function<void(const QString &accountID, const QString &workspaceID)> withdrawTeamTaskNotifications;

    // Outside demo mode, withdraws this account's delivered shared-task
    // notifications on the main thread soon; returns at once.
    void clearTeamTaskNotificationPresentation();
    // Items emptied, query reset, root counts zeroed, notepad note cleared.
    void hideTeamNotepadPresentation();
    // Read generation raised, links and favourites emptied, note cleared.
    void hideTeamLabLinksPresentation();
    // The private side of the projects space, without a shared selection.
    void showPrivateProjects();
    // The private side of the people space, without lab selections.
    void showPrivateDirectory();

    static inline const QString assignmentNotificationsKey
        = QStringLiteral("collaboration.tasks.assignmentNotifications.v1");

private:
    void labPersonSelected(ObservableProperty<std::optional<QString>> &other);

    AppState &m_state;
};
