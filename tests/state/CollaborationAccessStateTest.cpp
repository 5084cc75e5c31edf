#include "state/AppState.h"

#include "EventLoop.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include "chat/StoredTeamChannelAccess.h"

#include <gtest/gtest.h>

namespace {

using Access = CollaborationAccessState;

const QString kCollaborationAccessStateServer = QStringLiteral("https://lab.example.org");

class CollaborationAccessStateTest : public StateSuitesTest
{
protected:
    void storeMembership(const QString &workspace = QStringLiteral("ws-1"))
    {
        UserDefaults suite = accountSuite();
        suite.setString(QStringLiteral("teamServerURL"), kCollaborationAccessStateServer);
        suite.setString(QStringLiteral("teamWorkspaceID"), workspace);
        suite.setString(QStringLiteral("teamMemberID"), QStringLiteral("m-7"));
    }

    // A state with a configured lab session whose reconfigurations are
    // counted (and finish with `failure`).
    std::unique_ptr<AppState> makeJoinedState()
    {
        storeMembership();
        auto state = makeState();
        state->collaborationSession().teamToken.set(QStringLiteral("qxt_token"));
        state->collaborationAccess().runTeamFeatureReconfiguration = [this](auto finished) {
            ++reconfigurations;
            finished(failure);
        };
        return state;
    }

    // Keys written to the account suite, in order, while `work` runs.
    QStringList writtenKeys(const std::function<void()> &work)
    {
        QStringList keys;
        UserDefaults suite = accountSuite();
        const auto connection = QObject::connect(suite.suite(), &UserDefaultsSuite::changed,
                                                 [&keys](const QString &key) { keys.append(key); });
        work();
        QObject::disconnect(connection);
        return keys;
    }

    static void settle() { processEventsUntil([] { return false; }, 20); }

    int reconfigurations = 0;
    std::optional<QString> failure;
};

struct DefaultsCase
{
    const char *name;
    bool membership;
    bool demo;
    bool firstFeatures; // chat, people, projects
    bool laterFeatures; // notepad, tasks, lab links
};

class SwitchDefaults : public CollaborationAccessStateTest, public testing::WithParamInterface<DefaultsCase>
{
};

TEST_P(SwitchDefaults, AreWrittenAtTheFirstConstruction)
{
    if (GetParam().membership)
        storeMembership();
    isDemo = GetParam().demo;
    auto state = makeState();
    for (TeamSyncFeature feature : allTeamSyncFeatures()) {
        const bool first = feature == TeamSyncFeature::chat || feature == TeamSyncFeature::people
                           || feature == TeamSyncFeature::projects;
        const bool expected = first ? GetParam().firstFeatures : GetParam().laterFeatures;
        EXPECT_EQ(state->collaborationAccess().enabled(feature)(), expected) << toRaw(feature).toStdString();
        EXPECT_EQ(accountSuite().boolean(Access::enabledKey(feature)), expected) << toRaw(feature).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchDefaults,
                         testing::Values(DefaultsCase{"noLab", false, false, false, false},
                                         DefaultsCase{"existingMembership", true, false, true, false},
                                         DefaultsCase{"demo", false, true, true, true}),
                         [](const testing::TestParamInfo<DefaultsCase> &info) { return std::string(info.param.name); });

TEST_F(CollaborationAccessStateTest, AStoredSwitchWinsAndANonBooleanReadsAsTheDefault)
{
    storeMembership();
    accountSuite().setBoolean(Access::enabledKey(TeamSyncFeature::chat), false);
    accountSuite().setString(Access::enabledKey(TeamSyncFeature::people), QStringLiteral("yes"));
    auto state = makeState();
    EXPECT_FALSE(state->collaborationAccess().teamChatEnabled());
    EXPECT_TRUE(state->collaborationAccess().teamPeopleEnabled());
    EXPECT_EQ(accountSuite().boolean(Access::enabledKey(TeamSyncFeature::people)), true);
}

TEST_F(CollaborationAccessStateTest, EnablingRequestsHistoryBeforeStoringTheSwitch)
{
    auto state = makeJoinedState();
    Access &access = state->collaborationAccess();
    ASSERT_FALSE(access.teamTasksEnabled());

    const QStringList keys = writtenKeys([&] { access.teamTasksEnabled.set(true); });
    EXPECT_EQ(keys, (QStringList{"collaboration.tasks.backfillRequested.v1", "collaboration.tasks.enabled.v1"}));
    EXPECT_TRUE(access.teamTasksBackfillRequested);
    settle();
    EXPECT_EQ(reconfigurations, 1);

    // The same value again: nothing written, nothing started.
    EXPECT_TRUE(writtenKeys([&] { access.teamTasksEnabled.set(true); }).isEmpty());
    settle();
    EXPECT_EQ(reconfigurations, 1);

    EXPECT_EQ(writtenKeys([&] { access.teamTasksEnabled.set(false); }),
              QStringList{"collaboration.tasks.enabled.v1"});
}

TEST_F(CollaborationAccessStateTest, DisablingPeopleLeavesThePrivateDirectoryWithoutSelection)
{
    auto state = makeJoinedState();
    SharedRecordsState &records = state->sharedRecords();
    ASSERT_TRUE(state->collaborationAccess().teamPeopleEnabled());
    records.teamPersonGroupPendingIDs.set({QStringLiteral("g-1")});
    records.selectedTeamPersonID.set(QStringLiteral("p-1"));
    state->collaborationSyncStatus().teamPeopleSyncNote.set(QStringLiteral("Saved locally"));
    ASSERT_EQ(records.peopleOwnership(), PeopleOwnership::labDirectory);

    state->collaborationAccess().teamPeopleEnabled.set(false);
    EXPECT_EQ(records.selectedTeamPersonID(), std::nullopt);
    EXPECT_EQ(records.peopleOwnership(), PeopleOwnership::privateDirectory);
    EXPECT_TRUE(records.teamPersonGroupPendingIDs().isEmpty());
    EXPECT_EQ(state->collaborationSyncStatus().teamPeopleSyncNote(), std::nullopt);
}

TEST_F(CollaborationAccessStateTest, DisablingChatClearsItsPresentationAndLeavesTheSpace)
{
    auto state = makeJoinedState();
    TeamChatViewState &chat = state->teamChatView();
    state->navigation().mode.set(AppMode::teamChat);
    chat.teamChatSelectedChannelID.set(QStringLiteral("c-1"));
    chat.teamChatUnreadCount.set(4);
    chat.teamChatStarredMessageIDs.set({QStringLiteral("m-1")});
    chat.teamChatMembersByID.set({{QStringLiteral("m-7"), QStringLiteral("Ada")}});
    chat.teamChatSearchQuery.set(QStringLiteral("plasmid"));
    chat.teamChatShowMessagePreviews.set(true);

    state->collaborationAccess().teamChatEnabled.set(false);
    EXPECT_EQ(state->navigation().mode(), AppMode::today);
    EXPECT_EQ(chat.teamChatSelectedChannelID(), std::nullopt);
    EXPECT_EQ(chat.teamChatUnreadCount(), 0);
    EXPECT_TRUE(chat.teamChatStarredMessageIDs().isEmpty());
    // Preferences, member names and the search text stay.
    EXPECT_EQ(chat.teamChatMembersByID().size(), 1);
    EXPECT_EQ(chat.teamChatSearchQuery(), QStringLiteral("plasmid"));
    EXPECT_TRUE(chat.teamChatShowMessagePreviews());
}

TEST_F(CollaborationAccessStateTest, WhileSuspendedASwitchIsStoredButStartsNoReconfiguration)
{
    auto state = makeJoinedState();
    Access &access = state->collaborationAccess();
    state->collaborationSyncStatus().teamCollaborationMutationsSuspended.set(true);
    access.teamNotepadEnabled.set(true);
    settle();
    EXPECT_EQ(accountSuite().boolean(Access::enabledKey(TeamSyncFeature::notepad)), true);
    EXPECT_EQ(reconfigurations, 0);
    EXPECT_EQ(access.teamFeatureReconfigurationVersion, 1);
    EXPECT_FALSE(access.isTeamChatAvailable()) << "suspended collaboration offers no feature";
}

TEST_F(CollaborationAccessStateTest, ARequestDuringARunIsServedAfterIt)
{
    auto state = makeJoinedState();
    Access &access = state->collaborationAccess();
    std::function<void(const std::optional<QString> &)> pending;
    access.runTeamFeatureReconfiguration = [&](auto finished) {
        ++reconfigurations;
        pending = finished;
    };
    access.teamTasksEnabled.set(true);
    settle();
    ASSERT_EQ(reconfigurations, 1);
    access.teamLabLinksEnabled.set(true); // finds the run under way
    settle();
    EXPECT_EQ(reconfigurations, 1);

    pending(QStringLiteral("superseded failure"));
    settle();
    EXPECT_EQ(reconfigurations, 2);
    EXPECT_EQ(state->collaborationSyncStatus().teamTasksSyncNote(), std::nullopt) << "a superseded run reports nothing";

    pending(QStringLiteral("The lab server is unreachable."));
    EXPECT_EQ(access.teamFeatureReconfigurationTask, std::nullopt);
    for (TeamSyncFeature feature : allTeamSyncFeatures()) {
        const auto expected = access.enabled(feature)() ? std::optional<QString>(QStringLiteral("The lab server is unreachable."))
                                                        : std::nullopt;
        EXPECT_EQ(state->collaborationSyncStatus().syncNote(feature)(), expected) << toRaw(feature).toStdString();
    }
}

TEST_F(CollaborationAccessStateTest, StoredGrantsAreRestoredUnlessUnusable)
{
    storeMembership();
    accountSuite().setData(Access::featureAccessKey,
                           R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true},"version":4})");
    StoredTeamChannelAccess channels{kCollaborationAccessStateServer, QStringLiteral("ws-1"), QStringLiteral("m-7"),
                                     {TeamMemberChannelAccess::Mode::selected, {QStringLiteral("c-1")}, {}}, 3};
    accountSuite().setData(StoredTeamChannelAccess::key, channels.toJsonBytes());
    auto state = makeState();
    Access &access = state->collaborationAccess();
    TeamSyncClient::MemberFeatureAccess expected;
    expected.chat = false;
    expected.tasks = false;
    expected.labLinks = false;
    EXPECT_EQ(access.teamFeatureAccess(), expected);
    EXPECT_EQ(access.teamFeatureAccessVersion(), 4);
    EXPECT_EQ(access.teamChannelAccess(), channels.access);
    EXPECT_EQ(access.teamChannelAccessVersion(), 3);
    EXPECT_TRUE(access.teamChannelAccessObserved());

    // A grant of version -1 and a channel grant of another member are ignored.
    state.reset();
    accountSuite().setData(Access::featureAccessKey,
                           R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true},"version":-1})");
    channels.memberID = QStringLiteral("m-8");
    accountSuite().setData(StoredTeamChannelAccess::key, channels.toJsonBytes());
    state = makeState();
    EXPECT_EQ(state->collaborationAccess().teamFeatureAccess(), TeamSyncClient::MemberFeatureAccess::allAllowed());
    EXPECT_EQ(state->collaborationAccess().teamFeatureAccessVersion(), 0);
    EXPECT_FALSE(state->collaborationAccess().teamChannelAccessObserved());
}

TEST_F(CollaborationAccessStateTest, PersistingWritesTheGrantInFieldOrder)
{
    auto state = makeState();
    Access &access = state->collaborationAccess();
    TeamSyncClient::MemberFeatureAccess granted;
    granted.notepad = false;
    access.teamFeatureAccess.set(granted);
    access.teamFeatureAccessVersion.set(9);
    access.persistTeamFeatureAccess();
    EXPECT_EQ(accountSuite().data(Access::featureAccessKey),
              QByteArray(R"({"access":{"chat":true,"people":true,"projects":true,"notepad":false,"tasks":true,)"
                         R"("labLinks":true},"version":9})"));
}

TEST_F(CollaborationAccessStateTest, ResettingAccessRaisesTheEpochOnlyForARealChange)
{
    auto state = makeState();
    Access &access = state->collaborationAccess();
    accountSuite().setData(Access::featureAccessKey, "{}");
    accountSuite().setData(StoredTeamChannelAccess::key, "{}");
    access.resetTeamFeatureAccess();
    EXPECT_EQ(access.teamFeatureAccessEpoch, 0u);
    EXPECT_FALSE(accountSuite().contains(Access::featureAccessKey));
    EXPECT_FALSE(accountSuite().contains(StoredTeamChannelAccess::key));

    TeamSyncClient::MemberFeatureAccess granted;
    granted.chat = false;
    access.teamFeatureAccess.set(granted);
    access.teamChannelAccessObserved.set(true);
    access.teamMemberChannelAccessSupported.set(true);
    access.resetTeamFeatureAccess();
    EXPECT_EQ(access.teamFeatureAccessEpoch, 2u);
    EXPECT_TRUE(access.teamFeatureAccess().isAllAllowed());
    EXPECT_FALSE(access.teamChannelAccessObserved());
    EXPECT_FALSE(access.teamMemberChannelAccessSupported());
}

struct CapabilityCase
{
    const char *name;
    QByteArray tasksRecord;
    bool tasks;
    bool workflows;
    bool archiving;
};

class TasksCapability : public CollaborationAccessStateTest, public testing::WithParamInterface<CapabilityCase>
{
};

TEST_P(TasksCapability, SurvivesARestartOnlyForTheStoredSession)
{
    storeMembership();
    accountSuite().setData(Access::tasksCapabilityKey, GetParam().tasksRecord);
    auto state = makeState();
    const Access &access = state->collaborationAccess();
    EXPECT_EQ(access.teamTasksSupported(), GetParam().tasks);
    EXPECT_EQ(access.teamTaskWorkflowsSupported(), GetParam().workflows);
    EXPECT_EQ(access.teamTaskArchivingSupported(), GetParam().archiving);
    EXPECT_FALSE(access.teamLabLinksSupported());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TasksCapability,
    testing::Values(
        CapabilityCase{"workflowsOnly",
                       R"({"serverURL":"https://lab.example.org","workspaceID":"ws-1","workflows":"1","archiving":"0"})",
                       true, true, false},
        CapabilityCase{"otherWorkspace", R"({"serverURL":"https://lab.example.org","workspaceID":"ws-2","workflows":"1"})",
                       false, false, false},
        CapabilityCase{"nonTextValue", R"({"serverURL":"https://lab.example.org","workspaceID":"ws-1","workflows":1})",
                       false, false, false},
        CapabilityCase{"notJson", "serverURL", false, false, false}),
    [](const testing::TestParamInfo<CapabilityCase> &info) { return std::string(info.param.name); });

TEST_F(CollaborationAccessStateTest, ChatIsOfferedOnlyWithSessionSwitchAndGrant)
{
    auto state = makeJoinedState();
    Access &access = state->collaborationAccess();
    SidebarLayoutState &sidebar = state->sidebarLayout();
    ASSERT_TRUE(access.teamChatEnabled());
    EXPECT_TRUE(access.isTeamChatAvailable());
    EXPECT_TRUE(sidebar.railSpaces().contains(AppMode::teamChat));

    TeamSyncClient::MemberFeatureAccess withoutChat;
    withoutChat.chat = false;
    access.teamFeatureAccess.set(withoutChat);
    EXPECT_FALSE(access.isTeamChatAvailable());
    EXPECT_FALSE(sidebar.railSpaces().contains(AppMode::teamChat));

    // Tasks also need the server's support.
    access.teamTasksEnabled.set(true);
    EXPECT_FALSE(access.isTeamTasksAvailable());
    access.teamTasksSupported.set(true);
    EXPECT_TRUE(access.isTeamTasksAvailable());
}

TEST_F(CollaborationAccessStateTest, AStoredChatSpaceIsRestoredForAUsableSession)
{
    storeMembership();
    accountSuite().setString(QStringLiteral("lastMode"), QStringLiteral("teamChat"));
    auto state = makeState();
    EXPECT_EQ(state->navigation().mode(), AppMode::focus) << "no member token: the session is not usable";

    state.reset();
    isDemo = true;
    accountSuite().setString(QStringLiteral("lastMode"), QStringLiteral("teamChat"));
    state = makeState();
    EXPECT_EQ(state->navigation().mode(), AppMode::teamChat);
}

} // namespace
