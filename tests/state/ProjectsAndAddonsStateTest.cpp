#include "state/AppState.h"

#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ProjectsAndAddonsStateTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
    }

    AddonsState &addons() { return state->addons(); }

    // The lab identity of this account's current session.
    TeamPrivacyContext currentContext() const
    {
        TeamPrivacyContext context;
        context.accountID = profileID.toString(QUuid::WithoutBraces).toLower();
        context.sessionID = state->accountSessionBoundary().id.toString(QUuid::WithoutBraces).toLower();
        context.serverURL = QStringLiteral("https://lab.example.org");
        context.workspaceID = QStringLiteral("ws-1");
        context.memberID = QStringLiteral("m-1");
        context.role = QStringLiteral("member");
        context.token = QStringLiteral("qxt_token");
        return context;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(ProjectsAndAddonsStateTest, ASecondChatOperationOnTheSameResourceDoesNotStart)
{
    ProjectsState &projects = state->projects();
    QSignalSpy busyChanged(projects.projectChatBusySourceKeys.notifier(), &PropertyNotifier::changed);
    EXPECT_TRUE(projects.beginProjectChatOperation("2:v1|grant-7"));
    EXPECT_FALSE(projects.beginProjectChatOperation("2:v1|grant-7"));
    EXPECT_TRUE(projects.beginProjectChatOperation("2:v1|grant-8"));
    EXPECT_EQ(busyChanged.count(), 2);

    projects.endProjectChatOperation("2:v1|grant-7");
    EXPECT_TRUE(projects.beginProjectChatOperation("2:v1|grant-7")) << "free again once the first one ended";
}

TEST_F(ProjectsAndAddonsStateTest, SelectingAPrivateProjectLeavesTheSharedProjects)
{
    ProjectsState &projects = state->projects();
    int shown = 0;
    projects.showPrivateProjects = [&shown]() { ++shown; };

    projects.selectedGrantId.set(QStringLiteral("ERC-101"));
    projects.selectedGrantId.set(QStringLiteral("ERC-101"));
    EXPECT_EQ(shown, 2) << "selecting the selected project again runs the handler again";

    projects.selectedGrantId.set(std::nullopt);
    EXPECT_EQ(shown, 2) << "clearing the selection leaves the projects view as it is";
}

TEST_F(ProjectsAndAddonsStateTest, AReloadOfTheSameListDoesNotNotify)
{
    ProjectsState &projects = state->projects();
    Grant grant;
    grant.id = QStringLiteral("ERC-101");
    grant.title = QStringLiteral("Membrane dynamics");
    projects.grants.set({grant});
    QSignalSpy grantsChanged(projects.grants.notifier(), &PropertyNotifier::changed);

    projects.grants.set({grant});
    EXPECT_EQ(grantsChanged.count(), 0);
    grant.title = QStringLiteral("Membrane dynamics II");
    projects.grants.set({grant});
    EXPECT_EQ(grantsChanged.count(), 1);
}

TEST_F(ProjectsAndAddonsStateTest, TrackerAddonsCountAsEnabledOnlyWithTheLabsCurrentGrant)
{
    struct Case
    {
        const char *name;
        bool locallyEnabled;
        bool supportsParticipants;
        bool canAccess;
        bool installed;
        bool enabled;
    };
    const Case cases[] = {
        {"participants, installed", false, true, true, true, true},
        {"participants, not installed", true, true, true, false, false},
        {"no participants, enabled here", true, false, true, false, true},
        {"no participants, not enabled here", false, false, true, true, false},
        {"no access", true, true, false, true, false},
    };
    for (const Case &c : cases) {
        addons().enabledAddonIDs.set(c.locallyEnabled ? QSet<QString>{"ai-subscriptions"} : QSet<QString>{});
        addons().aiSubscriptionAccessProjection.set(AISubscriptionAccessProjection{
            currentContext(), addons().addonProjectionGeneration.get(), c.supportsParticipants, c.canAccess,
            c.installed, false});
        EXPECT_EQ(addons().effectiveEnabledAddonIDs().contains("ai-subscriptions"), c.enabled) << c.name;
    }
}

TEST_F(ProjectsAndAddonsStateTest, StaleTrackerAccessCountsAsNone)
{
    addons().enabledAddonIDs.set({"timesheets", "notepad"});
    EXPECT_EQ(addons().effectiveEnabledAddonIDs(), QSet<QString>{"notepad"})
        << "enabled here without the lab's grant is not enabled";

    addons().timesheetAccessProjection.set(
        TimesheetAccessProjection{currentContext(), addons().addonProjectionGeneration.get(), true, false});
    EXPECT_EQ(addons().effectiveEnabledAddonIDs(), (QSet<QString>{"notepad", "timesheets"}));

    // Any change of the installations makes the access stale until rediscovered.
    addons().addonProjectionGeneration.mutate([](quint64 &generation) { ++generation; });
    EXPECT_EQ(addons().currentTimesheetAccess(), std::nullopt);
    EXPECT_FALSE(addons().effectiveEnabledAddonIDs().contains("timesheets"));

    // Access found for an earlier session of the account never applies.
    TeamPrivacyContext earlier = currentContext();
    earlier.sessionID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    addons().timesheetAccessProjection.set(
        TimesheetAccessProjection{earlier, addons().addonProjectionGeneration.get(), true, true});
    EXPECT_EQ(addons().currentTimesheetAccess(), std::nullopt);

    addons().timesheetAccessProjection.set(
        TimesheetAccessProjection{currentContext(), addons().addonProjectionGeneration.get(), true, true});
    ASSERT_TRUE(addons().currentTimesheetAccess());
    state->invalidateAccountSession();
    EXPECT_EQ(addons().currentTimesheetAccess(), std::nullopt) << "an ended session keeps no access";
}

} // namespace
