#include "ChromeStateTest.h"

#include "shell/core/LabDirectoryCount.h"
#include "shell/core/NativeShellTitles.h"
#include "shell/core/SpaceNavigationTitle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

NoteItem note(const QString &id, std::optional<QString> parent, bool archived)
{
    NoteItem item;
    item.id = id;
    item.parentId = std::move(parent);
    item.isArchived = archived;
    return item;
}

TeamProject teamProject(const QString &id, const QString &grant, bool removed)
{
    TeamProject project;
    project.id = id;
    project.grantNumber = grant;
    project.isRemoved = removed;
    return project;
}

Grant grant(const QString &id)
{
    Grant result;
    result.id = id;
    return result;
}

TeamPerson profile(const QString &id, std::optional<QString> member, const QString &email, bool archived = false)
{
    TeamPerson person;
    person.id = id;
    person.collaborationMemberId = std::move(member);
    person.workEmail = email;
    person.isArchived = archived;
    return person;
}

TeamCollaborationMember member(const QString &id, const QString &name, const QString &email = {})
{
    return TeamCollaborationMember{id, name, email, QStringLiteral("member"), false};
}

// A lab the state may use in demo mode: the demo collaboration is ready and
// every shared feature is switched on (stored silently, no side effects).
void readyDemoLab(AppState &state)
{
    state.collaborationSession().demoCollaborationReady.restore(true);
    CollaborationAccessState &access = state.collaborationAccess();
    access.teamPeopleEnabled.restore(true);
    access.teamProjectsEnabled.restore(true);
    access.teamNotepadEnabled.restore(true);
    access.teamChatEnabled.restore(true);
    state.addons().enabledAddonIDs.restore({QStringLiteral("projects"), QStringLiteral("notepad")});
}

struct TitleCase
{
    const char *name;
    bool demo;
    AppMode mode;
    std::function<void(AppState &)> setup;
    QString title;
    std::optional<QString> subtitle;
};

class SpaceNavigationTitleTest : public ChromeStateTest, public ::testing::WithParamInterface<TitleCase>
{
};

TEST_P(SpaceNavigationTitleTest, TitleAndSubtitle)
{
    const TitleCase &row = GetParam();
    isDemo = row.demo;
    std::unique_ptr<AppState> state = makeChromeState();
    state->navigation().mode.restore(row.mode);
    if (row.setup)
        row.setup(*state);
    EXPECT_EQ(SpaceNavigationTitle::title(*state), row.title);
    EXPECT_EQ(SpaceNavigationTitle::subtitle(*state), row.subtitle);
}

const TitleCase kTitleCases[] = {
    {"TodayNothingDue", false, AppMode::today, {}, "Today", QStringLiteral("Mon 2 March")},
    {"TodayWithDueTasks", false, AppMode::today, [](AppState &s) { s.taskView().dueTodoCount.restore(3); }, "Today",
     QStringLiteral("Mon 2 March · 3 for you")},
    {"IntelligenceHasNoSubtitle", false, AppMode::intelligence, {}, "Intelligence", std::nullopt},
    {"CalendarHasNoSubtitle", false, AppMode::calendar, {}, "Calendar", std::nullopt},
    {"TasksActive", false, AppMode::focus, {}, "Tasks", QStringLiteral("Private · Only you")},
    {"TasksSetAside", false, AppMode::focus,
     [](AppState &s) { s.taskView().todoScope.restore(TodoListScope::backlog); }, "Set Aside",
     QStringLiteral("Private · Only you")},
    {"TasksAll", false, AppMode::focus, [](AppState &s) { s.taskView().todoScope.restore(TodoListScope::all); },
     "All Tasks", QStringLiteral("Private · Only you")},
    {"TasksSuggestions", false, AppMode::focus,
     [](AppState &s) { s.taskView().taskPageSection.restore(TaskPageSection::suggestions); }, "From mail",
     QStringLiteral("Suggestions awaiting your review")},
    {"SharedTasksInDemo", true, AppMode::focus,
     [](AppState &s) { s.taskView().taskPageSection.restore(TaskPageSection::shared); }, "Shared tasks",
     QStringLiteral("Demo Lab")},
    {"SharedTasksWithoutWorkspaceName", false, AppMode::focus,
     [](AppState &s) { s.taskView().taskPageSection.restore(TaskPageSection::shared); }, "Shared tasks",
     QString()},
    {"AddonsWithoutSelection", false, AppMode::addons, {}, "Add-ons", std::nullopt},
    {"AddonsWithUnknownSelection", false, AppMode::addons,
     [](AppState &s) { s.addons().selectedAddonID.restore(QStringLiteral("no-such-addon")); }, "Add-ons",
     std::nullopt},
    {"PaperworkWithUnread", false, AppMode::admin,
     [](AppState &s) {
         s.mailView().adminTotalCount.restore(12);
         s.mailView().adminUnreadCount.restore(3);
     },
     "Paperwork", QStringLiteral("12 notifications · 3 unread")},
    {"PaperworkAllRead", false, AppMode::admin, [](AppState &s) { s.mailView().adminTotalCount.restore(12); },
     "Paperwork", QStringLiteral("12 notifications")},
    {"PaperworkEmptyIgnoresUnread", false, AppMode::admin,
     [](AppState &s) { s.mailView().adminUnreadCount.restore(4); }, "Paperwork", std::nullopt},
    {"TriageDue", false, AppMode::review, [](AppState &s) { s.folderScopes().reviewDueCount.restore(1); }, "Triage",
     QStringLiteral("1 emails to sort")},
    {"TriageEmpty", false, AppMode::review, {}, "Triage", std::nullopt},
    {"MailGroupedCount", false, AppMode::mail, [](AppState &s) { s.mailSyncStatus().visibleMailTotal.restore(1234); },
     "Mail", QStringLiteral("1,234 visible emails")},
    {"MailWithPending", false, AppMode::mail,
     [](AppState &s) {
         s.mailSyncStatus().visibleMailTotal.restore(1234);
         s.mailSyncStatus().recentPending.restore(12);
         s.assistantConsent().aiWindow.restore(AIProcessingWindow::threeMonths);
     },
     "Mail", QStringLiteral("1,234 visible emails · 12 awaiting AI · Last 3 months")},
    {"MailEmpty", false, AppMode::mail, {}, "Mail", std::nullopt},
    {"PrivateProjectSelected", false, AppMode::projects,
     [](AppState &s) {
         s.projects().grants.restore({grant("G-1"), grant("G-2")});
         s.projects().selectedGrantId.restore(QStringLiteral("G-2"));
     },
     "Projects", QStringLiteral("G-2")},
    {"PrivateProjectsFirstGrant", false, AppMode::projects,
     [](AppState &s) { s.projects().grants.restore({grant("G-1"), grant("G-2"), grant("G-3")}); }, "Projects",
     QStringLiteral("G-1")},
    {"PrivateProjectsNone", false, AppMode::projects, {}, "Projects", std::nullopt},
    {"LabProjectRemovedShownToAdmin", true, AppMode::projects,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().projectsOwnership.restore(ProjectsOwnership::labProjects);
         s.sharedRecords().teamProjects.restore({teamProject("p1", "ERC-1", true), teamProject("p2", "ERC-2", false)});
         s.sharedRecords().selectedTeamProjectID.restore(QStringLiteral("p1"));
     },
     "Projects", QStringLiteral("ERC-1")},
    {"LabProjectsCountSkipsRemoved", true, AppMode::projects,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().projectsOwnership.restore(ProjectsOwnership::labProjects);
         s.sharedRecords().teamProjects.restore({teamProject("p1", "ERC-1", true), teamProject("p2", "ERC-2", false),
                                                 teamProject("p3", "ERC-3", false)});
     },
     "Projects", QStringLiteral("2 shared projects")},
    {"LabProjectsOne", true, AppMode::projects,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().projectsOwnership.restore(ProjectsOwnership::labProjects);
         s.sharedRecords().teamProjects.restore({teamProject("p2", "ERC-2", false)});
     },
     "Projects", QStringLiteral("1 shared project")},
    {"LabProjectsUnavailableFallsBackToPrivate", false, AppMode::projects,
     [](AppState &s) {
         s.sharedRecords().projectsOwnership.restore(ProjectsOwnership::labProjects);
         s.sharedRecords().teamProjects.restore({teamProject("p2", "ERC-2", false)});
     },
     "Projects", std::nullopt},
    {"PrivateNotepadThreads", false, AppMode::notepad,
     [](AppState &s) {
         s.notesView().noteThreadItems.restore({note("a", std::nullopt, false), note("b", std::nullopt, false),
                                                note("c", QStringLiteral("a"), false),
                                                note("d", std::nullopt, true)});
     },
     "Notepad", QStringLiteral("2 threads · newest activity first")},
    {"PrivateNotepadOneThread", false, AppMode::notepad,
     [](AppState &s) { s.notesView().noteThreadItems.restore({note("a", std::nullopt, false)}); }, "Notepad",
     QStringLiteral("1 thread · newest activity first")},
    {"PrivateNotepadAllArchived", false, AppMode::notepad,
     [](AppState &s) { s.notesView().noteThreadItems.restore({note("a", std::nullopt, true)}); }, "Notepad",
     QStringLiteral("Newest activity first")},
    {"LabNotepadQuiet", true, AppMode::notepad,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().notepadOwnership.restore(NotepadOwnership::labNotepad);
     },
     "Notepad", QStringLiteral("Shared notebook · newest activity first")},
    {"LabNotepadActive", true, AppMode::notepad,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().notepadOwnership.restore(NotepadOwnership::labNotepad);
         s.sharedRecords().teamNotepadActiveRoots.restore(4);
     },
     "Notepad", QStringLiteral("4 shared threads · newest activity first")},
    {"PrivatePeopleOne", false, AppMode::people, [](AppState &s) { s.peopleView().people.restore({Person{}}); },
     "People", QStringLiteral("1 people")},
    {"PrivatePeopleEmpty", false, AppMode::people, {}, "People", std::nullopt},
    {"LabDirectoryEmpty", true, AppMode::people,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().peopleOwnership.restore(PeopleOwnership::labDirectory);
     },
     "People", QStringLiteral("0 people in the lab directory")},
    {"LabDirectoryOneMember", true, AppMode::people,
     [](AppState &s) {
         readyDemoLab(s);
         s.sharedRecords().peopleOwnership.restore(PeopleOwnership::labDirectory);
         s.sharedRecords().teamCollaborationMembers.restore({member("m1", "Ada")});
     },
     "People", QStringLiteral("1 person in the lab directory")},
    {"TeamChatEmptyNameOutsideDemo", false, AppMode::teamChat, {}, "Chat", std::nullopt},
    {"TeamChatOneActiveMember", false, AppMode::teamChat,
     [](AppState &s) {
         s.collaborationSession().teamWorkspaceName.restore(QStringLiteral("Lind Lab"));
         s.sharedRecords().teamActiveMemberIDs.restore({QStringLiteral("m1")});
     },
     "Chat", QStringLiteral("Lind Lab")},
    {"TeamChatSeveralActiveMembers", true, AppMode::teamChat,
     [](AppState &s) {
         s.sharedRecords().teamActiveMemberIDs.restore({QStringLiteral("m1"), QStringLiteral("m2"),
                                                        QStringLiteral("m3")});
     },
     "Chat", QStringLiteral("Demo Lab · 3 members")},
};

INSTANTIATE_TEST_SUITE_P(Spaces, SpaceNavigationTitleTest, ::testing::ValuesIn(kTitleCases),
                         [](const ::testing::TestParamInfo<TitleCase> &info) { return std::string(info.param.name); });

TEST(TeamConnectionLabelTest, SingularAndPluralAndNameWithMarker)
{
    EXPECT_EQ(SpaceNavigationTitle::teamConnectionLabel(QStringLiteral("Lab"), 1), QStringLiteral("Lab · 1 member"));
    EXPECT_EQ(SpaceNavigationTitle::teamConnectionLabel(QStringLiteral("Lab"), 5), QStringLiteral("Lab · 5 members"));
    // A workspace name is outside text: a format marker inside it stays as typed.
    EXPECT_EQ(SpaceNavigationTitle::teamConnectionLabel(QStringLiteral("%lld Lab"), 2),
              QStringLiteral("%lld Lab · 2 members"));
}

class NativeShellTitlesTest : public ChromeStateTest
{
};

TEST_F(NativeShellTitlesTest, SettingsAskAndActivityTakePrecedence)
{
    std::unique_ptr<AppState> state = makeChromeState();
    NavigationState &navigation = state->navigation();

    navigation.mode.restore(AppMode::intelligence);
    EXPECT_EQ(NativeShellTitles::title(*state), QStringLiteral("Ask"));
    EXPECT_EQ(NativeShellTitles::subtitle(*state), QString());

    navigation.mode.restore(AppMode::teamChat);
    state->collaborationSession().teamWorkspaceName.restore(QStringLiteral("Lind Lab"));
    state->teamChatView().teamChatActivityOpen.restore(true);
    EXPECT_EQ(NativeShellTitles::title(*state), QStringLiteral("Activity"));
    EXPECT_EQ(NativeShellTitles::subtitle(*state), QStringLiteral("Lind Lab"));
    EXPECT_EQ(NativeShellTitles::windowTitle(*state), QStringLiteral("Activity — Lind Lab"));

    navigation.showSettings.restore(true);
    navigation.settingsSelectedPage.restore(SettingsPage::team);
    EXPECT_EQ(NativeShellTitles::title(*state), QStringLiteral("Settings"));
    EXPECT_EQ(NativeShellTitles::subtitle(*state), toRaw(SettingsPage::team));
}

TEST(LabDirectoryCountTest, CountsActiveProfilesAndUnclaimedMembers)
{
    const QList<TeamCollaborationMember> members{member("m1", "Ada", "ada@lab.org"), member("m2", "Ben", "ben@lab.org"),
                                                 member("m3", "Cy", "cy@lab.org"), member("", "Nobody")};
    struct Row
    {
        const char *name;
        QList<TeamPerson> people;
        qint64 expected;
    };
    const Row rows[] = {
        {"no profiles: every member with an identifier", {}, 3},
        {"explicit link absorbs its member", {profile("p1", QStringLiteral(" m1 "), "")}, 3},
        {"address match ignores case and spaces", {profile("p1", std::nullopt, " ADA@lab.org ")}, 3},
        {"two profiles claiming one member leave it unclaimed",
         {profile("p1", QStringLiteral("m1"), ""), profile("p2", QStringLiteral("m1"), "")},
         5},
        {"archived profile does not count and leaves the member",
         {profile("p1", QStringLiteral("m1"), "", true)},
         3},
        {"link to an absent member never matches by address",
         {profile("p1", QStringLiteral("gone"), "ada@lab.org")},
         4},
    };
    for (const Row &row : rows)
        EXPECT_EQ(LabDirectoryCount::count(row.people, members), row.expected) << row.name;

    // A member listed twice counts once.
    EXPECT_EQ(LabDirectoryCount::count({}, {member("m1", "Ada"), member("m1", "Ada L.")}), 1);
    // Two members sharing an address are both ambiguous for one profile.
    EXPECT_EQ(LabDirectoryCount::count({profile("p1", std::nullopt, "x@lab.org")},
                                       {member("a", "A", "x@lab.org"), member("b", "B", "x@lab.org")}),
              3);
}

} // namespace
