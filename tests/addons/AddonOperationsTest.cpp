#include "AddonStateFixture.h"

#include "addons/NotepadAddonLifecycle.h"

#include <QSignalSpy>

namespace {

class AddonOperationsTest : public AddonStateTestBase
{
};

TEST_F(AddonOperationsTest, InstallingAndRemovingPersistAcrossARestart)
{
    load();
    EXPECT_TRUE(addons().addonsLoaded.get());
    EXPECT_TRUE(addons().enabledAddonIDs.get().isEmpty()) << "optional add-ons start uninstalled";

    EXPECT_TRUE(install(QStringLiteral("lab-seminars")));
    EXPECT_TRUE(install(QStringLiteral("work-time")));
    EXPECT_EQ(addons().enabledAddonIDs.get(), (QSet<QString>{"lab-seminars", "work-time"}));
    EXPECT_FALSE(addons().addonOperationInProgress.get());
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount.get(), 0);

    restart();
    EXPECT_TRUE(addons().enabledAddonIDs.get().isEmpty()) << "nothing is known before the load";
    load();
    EXPECT_EQ(addons().enabledAddonIDs.get(), (QSet<QString>{"lab-seminars", "work-time"}));

    EXPECT_TRUE(install(QStringLiteral("work-time"), false));
    restart();
    load();
    EXPECT_EQ(addons().enabledAddonIDs.get(), QSet<QString>{"lab-seminars"});
}

TEST_F(AddonOperationsTest, RefusedChangesReportTheAddonsSentence)
{
    load();
    struct Case
    {
        const char *id;
        const char *message;
    };
    const Case cases[] = {
        {"chat", "This built-in space uses its existing settings."},
        {"no-such-addon", "This add-on is not available in this version of the app."},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.id);
        EXPECT_FALSE(install(QString::fromLatin1(testCase.id), false));
        EXPECT_EQ(addons().addonError.get(), QString::fromLatin1(testCase.message));
        EXPECT_FALSE(addons().addonOperationInProgress.get());
    }
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount.get(), 0) << "every mutation was ended";

    // The next operation starts by clearing the error.
    EXPECT_TRUE(install(QStringLiteral("notepad")));
    EXPECT_EQ(addons().addonError.get(), std::nullopt);
}

TEST_F(AddonOperationsTest, OneOperationAtATime)
{
    load();
    QFuture<bool> first = operations().setAddonEnabled(QStringLiteral("projects"), true);
    EXPECT_TRUE(addons().addonOperationInProgress.get());
    QFuture<bool> second = operations().setAddonEnabled(QStringLiteral("notepad"), true);
    ASSERT_TRUE(second.isFinished()) << "refused at once";
    EXPECT_FALSE(second.result());

    // A load meanwhile changes nothing.
    const QSet<QString> before = addons().enabledAddonIDs.get();
    EXPECT_TRUE(operations().loadAddons().isFinished());
    EXPECT_EQ(addons().enabledAddonIDs.get(), before);

    EXPECT_TRUE(awaitResult(first));
    EXPECT_EQ(addons().enabledAddonIDs.get(), QSet<QString>{"projects"});
    EXPECT_EQ(addons().addonError.get(), std::nullopt) << "the refused one reported nothing";
    EXPECT_FALSE(addons().projectsAddonOperationInProgress.get());
    EXPECT_EQ(state->accountDefaults().boolean(AddonOperations::projectsBackfillKey), true);
}

TEST_F(AddonOperationsTest, GuardsLeaveTheStateAlone)
{
    state->accountSession().accountSwitchInProgress.set(true);
    awaitFuture(operations().loadAddons());
    EXPECT_FALSE(addons().addonsLoaded.get());
    EXPECT_FALSE(awaitResult(operations().setAddonEnabled(QStringLiteral("notepad"), true)));
    EXPECT_EQ(addons().addonError.get(), std::nullopt);

    state->accountSession().accountSwitchInProgress.set(false);
    state->addonFeatures().workClockOperationInProgress.set(true);
    EXPECT_FALSE(awaitResult(operations().setAddonEnabled(QStringLiteral("notepad"), true)));
    state->addonFeatures().workClockOperationInProgress.set(false);

    state->invalidateAccountSession();
    awaitFuture(operations().loadAddons());
    EXPECT_FALSE(addons().addonsLoaded.get());
}

TEST_F(AddonOperationsTest, NotepadHooksRunAroundItsChange)
{
    load();
    const quint64 generation = addons().addonProjectionGeneration.get();
    QSignalSpy busy(addons().notepadAddonOperationInProgress.notifier(), &PropertyNotifier::changed);
    EXPECT_TRUE(install(QStringLiteral("notepad")));
    EXPECT_EQ(busy.count(), 2) << "set by prepare, cleared by complete";
    EXPECT_FALSE(addons().notepadAddonOperationInProgress.get());
    EXPECT_EQ(addons().addonProjectionGeneration.get(), generation + 1);
    EXPECT_EQ(state->accountDefaults().boolean(NotepadAddonLifecycle::backfillRequestedKey), true);

    EXPECT_TRUE(install(QStringLiteral("notepad"), false));
    EXPECT_FALSE(addons().enabledAddonIDs.get().contains(QStringLiteral("notepad")));
    EXPECT_EQ(addons().addonProjectionGeneration.get(), generation + 2);
}

TEST_F(AddonOperationsTest, RemovingTheAddonOnScreenReturnsToTheStore)
{
    load();
    ASSERT_TRUE(install(QStringLiteral("lab-links")));
    operations().openAddon(QStringLiteral("lab-links"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::addons);
    EXPECT_EQ(addons().selectedAddonID.get(), QStringLiteral("lab-links"));

    ASSERT_TRUE(install(QStringLiteral("lab-links"), false));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::addons);
    EXPECT_EQ(addons().selectedAddonID.get(), std::nullopt);

    ASSERT_TRUE(install(QStringLiteral("projects")));
    operations().openAddon(QStringLiteral("projects"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::projects);
    ASSERT_TRUE(install(QStringLiteral("projects"), false));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::addons);
}

TEST_F(AddonOperationsTest, TheProjectsSpaceAtLaunchLeadsToItsStorePage)
{
    state->navigation().mode.set(AppMode::projects);
    load();
    EXPECT_EQ(state->navigation().mode.get(), AppMode::addons);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), QStringLiteral("projects"));
}

TEST_F(AddonOperationsTest, OpeningNeedsAnUsableAddon)
{
    load();
    state->navigation().mode.set(AppMode::today);
    operations().openAddon(QStringLiteral("notepad"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::today) << "not installed";
    operations().openAddon(QStringLiteral("chat"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::today) << "chat is not available";
    operations().reactions.isTeamChatAvailable = [] { return true; };
    operations().openAddon(QStringLiteral("chat"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::teamChat);

    operations().openAddonDetails(QStringLiteral("Notepad"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::teamChat) << "unknown id";
    operations().openAddonDetails(QStringLiteral("notepad"));
    EXPECT_EQ(state->navigation().mode.get(), AppMode::addons);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), QStringLiteral("notepad"));
}

TEST_F(AddonOperationsTest, ReloadAfterRestoreEmptiesTheProjectionsAndRefreshes)
{
    load();
    ASSERT_TRUE(install(QStringLiteral("lab-seminars")));
    addons().addonError.set(QStringLiteral("old"));
    const quint64 generation = addons().addonProjectionGeneration.get();
    QSignalSpy cleared(addons().addonsLoaded.notifier(), &PropertyNotifier::changed);
    awaitFuture(operations().reloadAddonsAfterRestore());
    EXPECT_EQ(cleared.count(), 2) << "unloaded, then loaded again from the open store";
    EXPECT_EQ(addons().enabledAddonIDs.get(), QSet<QString>{"lab-seminars"});
    EXPECT_EQ(addons().addonError.get(), std::nullopt);
    EXPECT_EQ(addons().addonProjectionGeneration.get(), generation + 1);
}

TEST_F(AddonOperationsTest, ReloadAfterRestoreWithoutAStoreStaysUnloaded)
{
    addons().enabledAddonIDs.set({QStringLiteral("notepad")});
    addons().addonsLoaded.set(true);
    awaitFuture(operations().reloadAddonsAfterRestore());
    EXPECT_FALSE(addons().addonsLoaded.get());
    EXPECT_TRUE(addons().enabledAddonIDs.get().isEmpty());
    EXPECT_TRUE(state->addonFeatures().seminarTalks.get().isEmpty());
}

TEST_F(AddonOperationsTest, TheGenerationWrapsAround)
{
    addons().addonProjectionGeneration.set(std::numeric_limits<quint64>::max());
    load();
    EXPECT_TRUE(install(QStringLiteral("lab-links")));
    EXPECT_EQ(addons().addonProjectionGeneration.get(), 0u);
}

TEST_F(AddonOperationsTest, ProjectsAreUsableOnlyWhileInstalledAndIdle)
{
    load();
    EXPECT_FALSE(operations().isProjectsAvailableForUse());
    ASSERT_TRUE(install(QStringLiteral("projects")));
    EXPECT_TRUE(operations().isProjectsAvailableForUse());
    addons().projectsAddonOperationInProgress.set(true);
    EXPECT_FALSE(operations().isProjectsAvailableForUse());
    addons().projectsAddonOperationInProgress.set(false);
    state->invalidateAccountSession();
    EXPECT_FALSE(operations().isProjectsAvailableForUse());
}

} // namespace
