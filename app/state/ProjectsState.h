#pragma once

#include "domain/Grant.h"
#include "domain/GrantParts.h"
#include "projects/ProjectChatBinding.h"
#include "state/ObservableProperty.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppState;

// The private projects and grants screen: the account's grants, the selected
// one with its parts, and the project chat bookkeeping. Loaded from the
// account database by the projects feature; nothing is persisted here.
class ProjectsState
{
public:
    explicit ProjectsState(AppState &state);

    ObservableProperty<QList<Grant>> grants;
    // Selecting a private project shows the private projects view and clears
    // a shared project selection, so at most one of the two is selected.
    ObservableProperty<std::optional<QString>> selectedGrantId;
    // Request: the projects space scrolls to and opens this project, then
    // clears it.
    ObservableProperty<std::optional<QString>> projectRevealGrantID;
    ObservableProperty<QList<GrantWorkPackage>> grantWorkPackages;
    ObservableProperty<QList<GrantMilestone>> grantMilestones;
    ObservableProperty<QList<GrantPublication>> grantPublications;
    ObservableProperty<QList<GrantDocument>> grantDocuments;
    ObservableProperty<QList<GrantPersonAssignment>> grantPersonAssignments;
    // The project whose assignments grantPersonAssignments holds, so a view
    // can tell a stale list from a fresh one.
    ObservableProperty<std::optional<QString>> grantPersonAssignmentsLoadedGrantId;
    // Identity keys of project resources whose chat channel is being created
    // or linked.
    ObservableProperty<QSet<QString>> projectChatBusySourceKeys;
    // Raised when a project's chat binding changes; project views reload then.
    ObservableProperty<quint64> projectChatRevision{0};

    // Switches the projects space to its private projects view and clears
    // the shared project selection (each only when needed). Provided by the
    // shared records feature; runs whenever a private project is selected.
    std::function<void()> showPrivateProjects;

    // The project chat setup: a new channel for a project, a link to an
    // existing channel, and the continuation of an unfinished run. Installed
    // by the project chat feature; while unset, resource hosts refuse the
    // setup as unavailable.
    std::function<QFuture<ProjectChatBinding>(const AddonResourceSource &source, const QString &name,
                                              const QString &description, const QSet<QString> &selectedMemberIDs)>
        projectCreateChat;
    std::function<QFuture<ProjectChatBinding>(const AddonResourceSource &source, const QString &channelID)>
        projectLinkChat;
    std::function<QFuture<ProjectChatBinding>(const ProjectChatBinding &binding)> projectResumeChat;

    // Marks a resource's chat operation as running. False when one is already
    // running for that resource: the caller must not start another.
    bool beginProjectChatOperation(const QString &sourceKey);
    void endProjectChatOperation(const QString &sourceKey);

private:
    AppState &m_state;
};
