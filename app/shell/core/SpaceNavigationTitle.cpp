#include "shell/core/SpaceNavigationTitle.h"

#include "addons/AddonRegistry.h"
#include "domain/Localized.h"
#include "notes/PrivateNotepadSectionCreation.h"
#include "shell/core/LabDirectoryCount.h"
#include "state/AppState.h"
#include "workspace/TeamProjectsProjection.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QStringList>

namespace SpaceNavigationTitle {

namespace {

const QString kSeparator = QStringLiteral(" · ");
const QString kDemoLab = QStringLiteral("Demo Lab");

// A localized template whose "%lld" takes a decimal count.
QString countFormat(const QString &englishTemplate, qint64 count)
{
    QString text = localized(englishTemplate);
    text.replace(QLatin1String("%lld"), QString::number(count));
    return text;
}

QString grouped(qint64 count)
{
    return QLocale().toString(count);
}

QString tasksTitle(AppState &state)
{
    switch (state.taskView().taskPageSection()) {
    case TaskPageSection::suggestions:
        return QStringLiteral("From mail");
    case TaskPageSection::shared:
        return QStringLiteral("Shared tasks");
    case TaskPageSection::personal:
        break;
    }
    switch (state.taskView().todoScope()) {
    case TodoListScope::active:
        return QStringLiteral("Tasks");
    case TodoListScope::backlog:
        return QStringLiteral("Set Aside");
    case TodoListScope::completed:
        return QStringLiteral("Completed");
    case TodoListScope::dismissed:
        return QStringLiteral("Dismissed");
    case TodoListScope::all:
        return QStringLiteral("All Tasks");
    }
    return QStringLiteral("Tasks");
}

QString workspaceName(AppState &state)
{
    return state.isDemo() ? kDemoLab : state.collaborationSession().teamWorkspaceName();
}

std::optional<QString> todaySubtitle(AppState &state)
{
    const QDate today = state.clock().now().toLocalTime().date();
    QString text = QLocale().toString(today, QStringLiteral("ddd d MMMM"));
    const int due = state.taskView().dueTodoCount();
    if (due >= 1)
        text += kSeparator + countFormat(QStringLiteral("%lld for you"), due);
    return text;
}

std::optional<QString> tasksSubtitle(AppState &state)
{
    switch (state.taskView().taskPageSection()) {
    case TaskPageSection::personal:
        return localized(QStringLiteral("Private · Only you"));
    case TaskPageSection::shared:
        return workspaceName(state);
    case TaskPageSection::suggestions:
        return localized(QStringLiteral("Suggestions awaiting your review"));
    }
    return std::nullopt;
}

std::optional<QString> adminSubtitle(AppState &state)
{
    const qint64 total = state.mailView().adminTotalCount();
    if (total <= 0)
        return std::nullopt;
    QStringList parts{QString::number(total) + QStringLiteral(" notifications")};
    const qint64 unread = state.mailView().adminUnreadCount();
    if (unread > 0)
        parts.append(QString::number(unread) + QStringLiteral(" unread"));
    return parts.join(kSeparator);
}

std::optional<QString> mailSubtitle(AppState &state)
{
    const qint64 visible = state.mailSyncStatus().visibleMailTotal();
    if (visible <= 0)
        return std::nullopt;
    QStringList parts{grouped(visible) + QStringLiteral(" visible emails")};
    const qint64 pending = state.mailSyncStatus().recentPending();
    if (pending > 0)
        parts.append(grouped(pending) + QStringLiteral(" awaiting AI · ") + label(state.assistantConsent().aiWindow()));
    return parts.join(kSeparator);
}

std::optional<QString> projectsSubtitle(AppState &state)
{
    const SharedRecordsState &shared = state.sharedRecords();
    if (shared.projectsOwnership() == ProjectsOwnership::labProjects
        && state.collaborationAccess().isTeamProjectsAvailable()) {
        if (const std::optional<QString> &selected = shared.selectedTeamProjectID()) {
            const bool admin = TeamProjectsProjection::isTeamAdmin(state);
            for (const TeamProject &project : shared.teamProjects()) {
                if (project.id == *selected && (!project.isRemoved || admin))
                    return project.grantNumber;
            }
        }
        qint64 live = 0;
        for (const TeamProject &project : shared.teamProjects())
            live += project.isRemoved ? 0 : 1;
        if (live == 0)
            return std::nullopt;
        if (live == 1)
            return localized(QStringLiteral("1 shared project"));
        return countFormat(QStringLiteral("%lld shared projects"), live);
    }
    if (const std::optional<QString> &grant = state.projects().selectedGrantId())
        return *grant;
    const QList<Grant> &grants = state.projects().grants();
    if (!grants.isEmpty())
        return grants.constFirst().id;
    return std::nullopt;
}

std::optional<QString> notepadSubtitle(AppState &state)
{
    if (state.sharedRecords().notepadOwnership() == NotepadOwnership::labNotepad
        && PrivateNotepadSections::isNotepadAvailableForUse(state)
        && state.collaborationAccess().isTeamNotepadSyncAvailable()) {
        const int active = state.sharedRecords().teamNotepadActiveRoots();
        if (active <= 0)
            return localized(QStringLiteral("Shared notebook · newest activity first"));
        if (active == 1)
            return localized(QStringLiteral("1 shared thread · newest activity first"));
        return countFormat(QStringLiteral("%lld shared threads · newest activity first"), active);
    }
    // Thread roots are the notes without a parent; a note listed twice is one thread.
    QSet<QString> roots;
    for (const NoteItem &note : state.notesView().noteThreadItems()) {
        if (!note.parentId && !note.isArchived)
            roots.insert(note.id);
    }
    if (roots.isEmpty())
        return QStringLiteral("Newest activity first");
    const qint64 count = roots.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" thread") : QStringLiteral(" threads"))
           + QStringLiteral(" · newest activity first");
}

std::optional<QString> peopleSubtitle(AppState &state)
{
    const SharedRecordsState &shared = state.sharedRecords();
    if (shared.peopleOwnership() == PeopleOwnership::labDirectory
        && state.collaborationAccess().isTeamPeopleAvailable()) {
        const qint64 count = LabDirectoryCount::count(shared.teamPeople(), shared.teamCollaborationMembers());
        if (count == 1)
            return localized(QStringLiteral("1 person in the lab directory"));
        return countFormat(QStringLiteral("%lld people in the lab directory"), count);
    }
    const qsizetype people = state.peopleView().people().size();
    if (people == 0)
        return std::nullopt;
    return QString::number(people) + QStringLiteral(" people");
}

std::optional<QString> teamChatSubtitle(AppState &state)
{
    const QString name = workspaceName(state);
    if (name.isEmpty())
        return std::nullopt;
    const qsizetype active = state.sharedRecords().teamActiveMemberIDs().size();
    if (active < 2)
        return name;
    return teamConnectionLabel(name, active);
}

} // namespace

QString title(AppState &state)
{
    const AppMode mode = state.navigation().mode();
    switch (mode) {
    case AppMode::focus:
        return tasksTitle(state);
    case AppMode::addons:
        if (const std::optional<QString> &id = state.addons().selectedAddonID()) {
            if (const std::optional<AddonDescriptor> descriptor = AddonRegistry::descriptor(*id))
                return descriptor->name;
        }
        return ::title(mode);
    default:
        return ::title(mode);
    }
}

std::optional<QString> subtitle(AppState &state)
{
    switch (state.navigation().mode()) {
    case AppMode::today:
        return todaySubtitle(state);
    case AppMode::intelligence:
    case AppMode::calendar:
    case AppMode::addons:
        return std::nullopt;
    case AppMode::focus:
        return tasksSubtitle(state);
    case AppMode::admin:
        return adminSubtitle(state);
    case AppMode::review: {
        const qint64 due = state.folderScopes().reviewDueCount();
        if (due <= 0)
            return std::nullopt;
        return QString::number(due) + QStringLiteral(" emails to sort");
    }
    case AppMode::mail:
        return mailSubtitle(state);
    case AppMode::files:
        // The attachment library's counts are not kept in this version, so
        // there is nothing honest to say yet.
        return std::nullopt;
    case AppMode::projects:
        return projectsSubtitle(state);
    case AppMode::notepad:
        return notepadSubtitle(state);
    case AppMode::people:
        return peopleSubtitle(state);
    case AppMode::teamChat:
        return teamChatSubtitle(state);
    }
    return std::nullopt;
}

QString teamConnectionLabel(const QString &workspaceName, qint64 memberCount)
{
    if (memberCount == 1)
        return localizedFormat(QStringLiteral("%@ · 1 member"), {workspaceName});
    QString text = localizedFormat(QStringLiteral("%@ · %lld members"), {workspaceName});
    // The name went in first and is never re-scanned for the count's marker.
    const qsizetype marker = text.lastIndexOf(QLatin1String("%lld"));
    if (marker >= 0)
        text.replace(marker, 4, QString::number(memberCount));
    return text;
}

} // namespace SpaceNavigationTitle
