#include "AddonStateFixture.h"
#include "EmailStoreTestAccess.h"

#include "addons/AddonFutures.h"
#include "addons/AddonResourceHost.h"
#include "addons/AddonResources.h"

namespace {

using AddonResourceHostKind = AddonResourceError::Kind;

const QString kAddonResourceHostServer = QStringLiteral("https://lab.example.org");
const QString kWorkspace = QStringLiteral("ws-1");
const QString kProjects = QStringLiteral("projects");
const QString kNotepad = QStringLiteral("notepad");

// The refusal a finished future carries; none when it succeeded. Any other
// failure fails the test.
template<typename T>
std::optional<AddonResourceHostKind> refusalOf(QFuture<T> future)
{
    awaitFuture(future);
    try {
        future.waitForFinished();
    } catch (const AddonResourceError &error) {
        return error.kind();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "unexpected failure: " << error.what();
    }
    return std::nullopt;
}

class AddonResourceHostTest : public AddonStateTestBase
{
protected:
    // A member of lab kWorkspace with the Projects and Notepad add-ons, the
    // private project G-7 and the shared projects tp-1 (live) and tp-gone
    // (removed).
    void SetUp() override
    {
        AddonStateTestBase::SetUp();
        UserDefaults suite = accountSuite();
        suite.setString(QStringLiteral("teamServerURL"), kAddonResourceHostServer);
        suite.setString(QStringLiteral("teamWorkspaceID"), kWorkspace);
        suite.setString(QStringLiteral("teamMemberID"), QStringLiteral("m-7"));
        restart();
        startLab();
    }

    void startLab()
    {
        if (isDemo)
            state->collaborationSession().demoCollaborationReady.set(true);
        else
            state->collaborationSession().teamToken.set(QStringLiteral("qxt_token"));
        // The first state of the fixture, made before the membership was
        // stored, fixed the switch's default as off.
        state->collaborationAccess().teamProjectsEnabled.set(true);
        load();
        ASSERT_TRUE(install(kProjects));
        ASSERT_TRUE(install(kNotepad));
        store = state->accountStore().current();
        ASSERT_TRUE(store);
        Grant grant;
        grant.id = QStringLiteral("G-7");
        grant.title = QStringLiteral("Seven");
        store->saveGrant(grant);
        EmailStoreTestAccess::run(*store, "INSERT INTO team_projects (id, title, removed) VALUES "
                                          "('tp-1', 'Cryo lab', 0), ('tp-gone', 'Old', 1)");
    }

    static AddonResourceSource grantSource(const QString &id = QStringLiteral("G-7"))
    {
        return {kProjects, QStringLiteral("grant"), id, QStringLiteral("Seven"), AddonResourceScope::privateAccount()};
    }
    AddonResourceSource labSource(const QString &id = QStringLiteral("tp-1")) const
    {
        return {kProjects, QStringLiteral("teamProject"), id, QStringLiteral("Cryo lab"),
                AddonResourceScope::lab(kAddonResourceHostServer, isDemo ? QStringLiteral("demo-lab") : kWorkspace)};
    }

    std::unique_ptr<AddonResourceHost> host(const AddonResourceSource &source) const
    {
        return std::make_unique<AddonResourceHost>(*state, source);
    }

    std::optional<AddonResourceHostKind> notepadRefusal(const AddonResourceSource &source) const
    {
        return refusalOf(host(source)->createPrivateNotepadSection(QStringLiteral("Notes"), QString()));
    }

    // Chat setup that records what it was asked and answers with a binding.
    void installChatSetup()
    {
        ProjectsState &projects = state->projects();
        projects.projectCreateChat = [this](const AddonResourceSource &source, const QString &name,
                                            const QString &, const QSet<QString> &members) {
            calls.append(QStringLiteral("create ") + name + QLatin1Char(' ') + QStringList(members.values()).join(','));
            return AddonFutures::ready(binding(source));
        };
        projects.projectLinkChat = [this](const AddonResourceSource &source, const QString &channelID) {
            calls.append(QStringLiteral("link ") + channelID);
            return AddonFutures::ready(binding(source));
        };
        projects.projectResumeChat = [this](const ProjectChatBinding &resumed) {
            calls.append(QStringLiteral("resume ") + resumed.id);
            return AddonFutures::ready(resumed);
        };
    }

    static ProjectChatBinding binding(const AddonResourceSource &source)
    {
        ProjectChatBinding result;
        result.id = QStringLiteral("b-") + source.entityID;
        result.source = source;
        return result;
    }

    std::shared_ptr<EmailStore> store;
    QStringList calls;
};

TEST_F(AddonResourceHostTest, CapturesTheStateItWasMadeIn)
{
    const auto made = host(labSource());
    EXPECT_EQ(made->accountID(), profileID.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(made->sessionID(), state->accountSessionBoundary().id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(made->store(), store);
    EXPECT_EQ(made->installationGeneration(), addons().addonProjectionGeneration.get());
    EXPECT_EQ(made->serverURL(), kAddonResourceHostServer);
    EXPECT_EQ(made->workspaceID(), kWorkspace);
}

TEST_F(AddonResourceHostTest, ChecksRunInTheirOrder)
{
    AddonResourceSource emptyInForeignLab = labSource(QString());
    emptyInForeignLab.scope.workspaceID = QStringLiteral("elsewhere");
    AddonResourceSource privateTeamProject = labSource();
    privateTeamProject.scope = AddonResourceScope::privateAccount();
    AddonResourceSource labGrant = grantSource();
    labGrant.scope = AddonResourceScope::lab(kAddonResourceHostServer, kWorkspace);
    AddonResourceSource otherWorkspace = labSource();
    otherWorkspace.scope.workspaceID = QStringLiteral("ws-2");
    AddonResourceSource otherServer = labSource();
    otherServer.scope.serverURL = QStringLiteral("https://other.example.org");
    AddonResourceSource unknownAddon = grantSource();
    unknownAddon.addonID = QStringLiteral("no-such-addon");
    AddonResourceSource seminars = grantSource();
    seminars.addonID = QStringLiteral("lab-seminars"); // no resource capabilities

    struct Case
    {
        const char *name;
        AddonResourceSource source;
        std::optional<AddonResourceHostKind> expected;
    };
    const Case cases[] = {
        {"private grant", grantSource(), std::nullopt},
        {"live shared project", labSource(), std::nullopt},
        {"unknown add-on", unknownAddon, AddonResourceHostKind::unavailable},
        {"add-on without the capability", seminars, AddonResourceHostKind::unavailable},
        {"empty id before any scope check", emptyInForeignLab, AddonResourceHostKind::invalidSource},
        {"private teamProject", privateTeamProject, AddonResourceHostKind::invalidSource},
        {"lab grant", labGrant, AddonResourceHostKind::invalidSource},
        {"another workspace", otherWorkspace, AddonResourceHostKind::sourceUnavailable},
        {"another server", otherServer, AddonResourceHostKind::sourceUnavailable},
        {"grant gone", grantSource(QStringLiteral("G-404")), AddonResourceHostKind::sourceUnavailable},
        {"removed shared project", labSource(QStringLiteral("tp-gone")), AddonResourceHostKind::sourceUnavailable},
        {"unknown shared project", labSource(QStringLiteral("tp-404")), AddonResourceHostKind::sourceUnavailable},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(notepadRefusal(testCase.source), testCase.expected);
    }

    // A seminar add-on that is installed still cannot hold resources; a
    // projects add-on that is not installed cannot either.
    ASSERT_TRUE(install(QStringLiteral("lab-seminars")));
    EXPECT_EQ(notepadRefusal(seminars), AddonResourceHostKind::unavailable);
    ASSERT_TRUE(install(kProjects, false));
    EXPECT_EQ(notepadRefusal(grantSource()), AddonResourceHostKind::unavailable);
}

TEST_F(AddonResourceHostTest, SharedProjectsMustBeAvailable)
{
    state->collaborationAccess().teamProjectsEnabled.set(false);
    EXPECT_EQ(notepadRefusal(labSource()), AddonResourceHostKind::sourceUnavailable);
    EXPECT_EQ(notepadRefusal(grantSource()), std::nullopt) << "private projects do not need the lab";
}

TEST_F(AddonResourceHostTest, ANotepadSectionIsMadeOncePerSource)
{
    const NotepadSection first = awaitFuture(host(grantSource())->createPrivateNotepadSection("Seven notes", "d")).result();
    EXPECT_EQ(first.title, "Seven notes");
    ASSERT_TRUE(first.source);
    EXPECT_EQ(first.source->identityKey(), grantSource().identityKey());

    AddonResourceSource renamed = grantSource();
    renamed.displayName = QStringLiteral("Renamed");
    const NotepadSection again = awaitFuture(host(renamed)->createPrivateNotepadSection("Other", "")).result();
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(state->notesView().notepadSections.get(), QList<NotepadSection>{first});
    EXPECT_EQ(store->notepadSections().size(), 1);
}

TEST_F(AddonResourceHostTest, AnyChangeOfWhatTheHostCapturedMakesItStale)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    CollaborationSessionState &session = state->collaborationSession();
    const Case cases[] = {
        {"reinstalled add-on (new generation), not unavailable",
         [&] { ASSERT_TRUE(install(kProjects, false)); ASSERT_TRUE(install(kProjects)); }, [] {}},
        {"another server", [&] { session.teamServerURL.set(QStringLiteral("https://other.example.org")); },
         [&] { session.teamServerURL.set(kAddonResourceHostServer); }},
        {"another workspace", [&] { session.teamWorkspaceID.set(QStringLiteral("ws-2")); },
         [&] { session.teamWorkspaceID.set(kWorkspace); }},
        {"ended session", [&] { state->invalidateAccountSession(); },
         [&] { state->reactivateAccountSessionAfterFailedSwitch(); }},
        {"account switch", [&] { state->accountSession().accountSwitchInProgress.set(true); },
         [&] { state->accountSession().accountSwitchInProgress.set(false); }},
        {"backup restore", [&] { operations().reactions.isRestoringLocalBackup = [] { return true; }; },
         [&] { operations().reactions.isRestoringLocalBackup = nullptr; }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto made = host(grantSource());
        testCase.change();
        EXPECT_EQ(refusalOf(made->createPrivateNotepadSection("Notes", "")), AddonResourceHostKind::staleSession);
        testCase.undo();
        EXPECT_EQ(notepadRefusal(grantSource()), std::nullopt) << "a new host works again";
    }
}

TEST_F(AddonResourceHostTest, TheGuardRunsAgainAfterTheStoreRead)
{
    const auto made = host(grantSource());
    QFuture<NotepadSection> creating;
    {
        // The store read waits on the store's lock: an installation change
        // lands before it returns.
        std::lock_guard held(EmailStoreTestAccess::lock(*store));
        creating = made->createPrivateNotepadSection("Notes", "");
        addons().addonProjectionGeneration.set(addons().addonProjectionGeneration.get() + 1);
    }
    EXPECT_EQ(refusalOf(creating), AddonResourceHostKind::staleSession);
    EXPECT_TRUE(store->notepadSections().isEmpty());
}

TEST_F(AddonResourceHostTest, ChatSetupGoesToTheProjectChatFeature)
{
    EXPECT_EQ(refusalOf(host(labSource())->linkChatChannel("c-1")), AddonResourceHostKind::unavailable)
        << "without the project chat feature nothing can be set up";

    installChatSetup();
    const auto made = host(labSource());
    const ProjectChatBinding created = awaitFuture(made->createChatChannel("cryo", "", {"m-1"})).result();
    EXPECT_EQ(created.source, labSource());
    awaitFuture(made->linkChatChannel("c-1"));

    ProjectChatBinding other = binding(labSource(QStringLiteral("tp-2")));
    EXPECT_EQ(refusalOf(made->resumeChatSetup(other)), AddonResourceHostKind::invalidSource);
    ProjectChatBinding renamed = binding(labSource());
    renamed.source.displayName = QStringLiteral("Renamed");
    EXPECT_EQ(awaitFuture(made->resumeChatSetup(renamed)).result(), renamed);
    EXPECT_EQ(calls, (QStringList{"create cryo m-1", "link c-1", "resume b-tp-1"}));

    // The guard comes first: a project gone from the store refuses before
    // the binding is looked at.
    EmailStoreTestAccess::run(*store, "UPDATE team_projects SET removed = 1 WHERE id = 'tp-1'");
    EXPECT_EQ(refusalOf(made->resumeChatSetup(other)), AddonResourceHostKind::sourceUnavailable);
}

TEST_F(AddonResourceHostTest, ProjectSourcesNameTheCurrentLab)
{
    TeamProject project;
    project.id = QStringLiteral("tp-1");
    project.title = QStringLiteral("Cryo lab");
    const AddonResourceSource source = state->addonResources().projectResourceSource(project);
    EXPECT_EQ(source, labSource());
    EXPECT_EQ(source.identityKey(), "2:v18:projects11:teamProject4:tp-13:lab23:https://lab.example.org4:ws-1");
}

TEST_F(AddonResourceHostTest, OpeningWithoutTheProjectsAddonShowsItsPage)
{
    ASSERT_TRUE(install(kProjects, false));
    QFuture<void> opening = state->addonResources().openAddonResourceSource(grantSource());
    EXPECT_TRUE(opening.isFinished()) << "no task is started";
    EXPECT_EQ(state->navigation().mode.get(), AppMode::addons);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), kProjects);
    EXPECT_EQ(state->accountConnection().status.get(), ConnectionStatus::idle());
}

TEST_F(AddonResourceHostTest, OpeningASourceShowsItsProject)
{
    AddonResources &resources = state->addonResources();
    QFuture<void> opening = resources.openAddonResourceSource(grantSource());
    EXPECT_FALSE(opening.isFinished()) << "the work runs as a task of its own";
    EXPECT_FALSE(state->projects().selectedGrantId.get());
    awaitFuture(opening);
    EXPECT_EQ(state->navigation().mode.get(), AppMode::projects);
    EXPECT_EQ(state->projects().selectedGrantId.get(), QStringLiteral("G-7"));

    awaitFuture(resources.openAddonResourceSource(labSource()));
    EXPECT_EQ(state->sharedRecords().selectedTeamProjectID.get(), QStringLiteral("tp-1"));
    EXPECT_EQ(state->sharedRecords().projectsOwnership.get(), ProjectsOwnership::labProjects);
    EXPECT_FALSE(state->projects().selectedGrantId.get());
    EXPECT_EQ(state->accountConnection().status.get(), ConnectionStatus::idle());
}

TEST_F(AddonResourceHostTest, OpeningReportsRefusalsInTheStatusLine)
{
    AddonResources &resources = state->addonResources();
    AddonResourceSource labGrant = grantSource();
    labGrant.scope = AddonResourceScope::lab(kAddonResourceHostServer, kWorkspace);
    struct Case
    {
        const char *name;
        AddonResourceSource source;
        QString message;
    };
    const Case cases[] = {
        {"grant gone", grantSource(QStringLiteral("G-404")), "The linked project is no longer available."},
        {"removed shared project", labSource(QStringLiteral("tp-gone")), "The linked project is no longer available."},
        {"lab grant", labGrant, "This add-on cannot manage resources for that item."},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        state->accountConnection().status.set(ConnectionStatus::idle());
        awaitFuture(resources.openAddonResourceSource(testCase.source));
        EXPECT_EQ(state->accountConnection().status.get(), ConnectionStatus::failed(testCase.message));
    }

    // A session that ended meanwhile opens and reports nothing.
    state->accountConnection().status.set(ConnectionStatus::idle());
    QFuture<void> opening = resources.openAddonResourceSource(grantSource(QStringLiteral("G-404")));
    state->invalidateAccountSession();
    awaitFuture(opening);
    EXPECT_EQ(state->accountConnection().status.get(), ConnectionStatus::idle());
}

class AddonResourceHostDemoTest : public AddonResourceHostTest
{
protected:
    void SetUp() override
    {
        isDemo = true;
        AddonResourceHostTest::SetUp();
    }
};

TEST_F(AddonResourceHostDemoTest, TheDemoLabIsTheWorkspace)
{
    const auto made = host(labSource());
    EXPECT_EQ(made->workspaceID(), "demo-lab");
    TeamProject project;
    project.id = QStringLiteral("tp-1");
    EXPECT_EQ(state->addonResources().projectResourceSource(project).scope.workspaceID, "demo-lab");

    EXPECT_EQ(notepadRefusal(labSource()), std::nullopt);
    AddonResourceSource realWorkspace = labSource();
    realWorkspace.scope.workspaceID = kWorkspace;
    EXPECT_EQ(notepadRefusal(realWorkspace), AddonResourceHostKind::sourceUnavailable);
}

} // namespace
