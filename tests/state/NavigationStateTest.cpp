#include "state/AppState.h"

#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class NavigationStateTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
    }

    NavigationState &navigation() { return state->navigation(); }
    AddonsState &addons() { return state->addons(); }

    void loadAddons(const QSet<QString> &enabled)
    {
        addons().enabledAddonIDs.set(enabled);
        addons().addonsLoaded.set(true);
    }

    std::unique_ptr<AppState> state;
};

TEST_F(NavigationStateTest, TheSpaceOfADisabledAddonShowsItsDetailPageInstead)
{
    loadAddons({QStringLiteral("lab-links")});
    addons().selectedAddonID.set(QStringLiteral("lab-links"));
    QSignalSpy modeChanged(navigation().mode.notifier(), &PropertyNotifier::changed);

    navigation().mode.set(AppMode::notepad);

    EXPECT_EQ(navigation().mode.get(), AppMode::addons);
    EXPECT_EQ(addons().selectedAddonID.get(), std::nullopt) << "the add-ons space opens on its overview";
    EXPECT_EQ(addons().selectedAddonDetailID.get(), QStringLiteral("notepad"));
    EXPECT_EQ(accountSuite().string("lastMode"), QStringLiteral("addons"));
    EXPECT_GE(modeChanged.count(), 1);

    // Enabled, the same space opens and the detail page closes.
    loadAddons({QStringLiteral("notepad")});
    navigation().mode.set(AppMode::notepad);
    EXPECT_EQ(navigation().mode.get(), AppMode::notepad);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), std::nullopt);
    EXPECT_EQ(accountSuite().string("lastMode"), QStringLiteral("notepad"));
}

TEST_F(NavigationStateTest, BeforeTheAddonsAreLoadedNothingIsRedirected)
{
    addons().enabledAddonIDs.set({});
    navigation().mode.set(AppMode::projects);
    EXPECT_EQ(navigation().mode.get(), AppMode::projects);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), std::nullopt);

    // An included add-on's space (chat) is never locked.
    loadAddons({});
    navigation().mode.set(AppMode::teamChat);
    EXPECT_EQ(navigation().mode.get(), AppMode::teamChat);
}

TEST_F(NavigationStateTest, EnteringTheAddonsSpaceReturnsToItsOverviewEvenWhenAlreadyThere)
{
    loadAddons({QStringLiteral("lab-links")});
    navigation().mode.set(AppMode::addons);
    addons().selectedAddonID.set(QStringLiteral("lab-links"));
    addons().selectedAddonDetailID.set(QStringLiteral("work-time"));
    QSignalSpy modeChanged(navigation().mode.notifier(), &PropertyNotifier::changed);

    navigation().mode.set(AppMode::addons);

    EXPECT_EQ(addons().selectedAddonID.get(), std::nullopt);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), std::nullopt);
    EXPECT_EQ(modeChanged.count(), 0) << "re-selecting the current space notifies no one";
}

TEST_F(NavigationStateTest, AnyChangeOfSpaceClosesAnOpenDetailPage)
{
    loadAddons({QStringLiteral("notepad")});
    addons().selectedAddonDetailID.set(QStringLiteral("lab-seminars"));
    addons().selectedAddonID.set(QStringLiteral("lab-seminars"));
    navigation().mode.set(AppMode::calendar);
    EXPECT_EQ(addons().selectedAddonDetailID.get(), std::nullopt);
    EXPECT_EQ(addons().selectedAddonID.get(), QStringLiteral("lab-seminars"))
        << "only the add-ons space resets the open workspace";
}

TEST_F(NavigationStateTest, TheWayBackToIntelligenceSurvivesOnlyLeavingIntelligence)
{
    struct Step
    {
        AppMode from;
        AppMode to;
        bool kept;
    };
    const Step steps[] = {
        {AppMode::intelligence, AppMode::mail, true},
        {AppMode::mail, AppMode::calendar, false},
        {AppMode::mail, AppMode::intelligence, false},
        {AppMode::intelligence, AppMode::intelligence, false},
        {AppMode::calendar, AppMode::calendar, false},
    };
    ObservableProperty<bool> &back = state->assistantPresentation().showsBackToIntelligence;
    for (const Step &step : steps) {
        navigation().mode.set(step.from);
        back.set(true);
        navigation().mode.set(step.to);
        EXPECT_EQ(back.get(), step.kept) << toRaw(step.from).toStdString() << " → " << toRaw(step.to).toStdString();
    }
}

TEST_F(NavigationStateTest, ReselectingTheCurrentSpaceWritesItAgainWithoutNotifying)
{
    navigation().mode.set(AppMode::mail);
    accountSuite().remove("lastMode");
    QSignalSpy modeChanged(navigation().mode.notifier(), &PropertyNotifier::changed);

    navigation().mode.set(AppMode::mail);

    EXPECT_EQ(accountSuite().string("lastMode"), QStringLiteral("mail"));
    EXPECT_EQ(modeChanged.count(), 0);
}

TEST_F(NavigationStateTest, OpeningGlobalSearchClosesSettingsAndThePalette)
{
    navigation().showSettings.set(true);
    navigation().showCommandPalette.set(true);
    navigation().globalSearchSeed.set(QStringLiteral("old"));

    navigation().openGlobalSearch(std::nullopt);
    EXPECT_FALSE(navigation().showSettings.get());
    EXPECT_FALSE(navigation().showCommandPalette.get());
    EXPECT_EQ(navigation().globalSearchSeed.get(), std::nullopt);
    EXPECT_TRUE(navigation().showGlobalSearch.get());

    navigation().openGlobalSearch(QStringLiteral("grant report"));
    EXPECT_EQ(navigation().globalSearchSeed.get(), QStringLiteral("grant report"));
}

TEST_F(NavigationStateTest, OneQuickAddRequestFocusesOneFieldOnce)
{
    EXPECT_FALSE(navigation().consumeQuickAddFocusRequest()) << "no request yet";
    navigation().quickAddFocusRequest.mutate([](qint64 &request) { ++request; });
    EXPECT_TRUE(navigation().consumeQuickAddFocusRequest());
    EXPECT_FALSE(navigation().consumeQuickAddFocusRequest());
}

TEST_F(NavigationStateTest, TheFilesLayoutIsStoredAsItsText)
{
    navigation().filesLayout.set(FilesLayout::list);
    EXPECT_EQ(accountSuite().string("filesLayout"), QStringLiteral("list"));
    navigation().filesLayout.set(FilesLayout::grid);
    EXPECT_EQ(accountSuite().string("filesLayout"), QStringLiteral("grid"));
}

// Restoring from what an earlier run left in the account's settings.
class NavigationRestoreTest : public StateSuitesTest
{
};

TEST_F(NavigationRestoreTest, TheLastSpaceComesBackUnlessItCannotBeShown)
{
    struct Case
    {
        QByteArray stored; // JSON value under "lastMode", or empty for none
        AppMode expected;
    };
    const Case cases[] = {
        {"\"calendar\"", AppMode::calendar},
        {"\"addons\"", AppMode::addons},
        {"\"review\"", AppMode::focus},
        {"\"admin\"", AppMode::focus},
        {"\"Calendar\"", AppMode::focus},
        {"\"nowhere\"", AppMode::focus},
        {"\"teamChat\"", AppMode::focus}, // chat is off: no lab configured
        {"5", AppMode::focus},
        {"", AppMode::focus},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString suite = QStringLiteral("account-%1.json").arg(index++);
        if (!c.stored.isEmpty())
            writeSuiteFile(suite, "{\"lastMode\": " + c.stored + "}");
        AppStateBinding restored(UserDefaults::atPath(path(suite)), sharedSuite(), standardSuite(), profileID);
        AppState state(std::move(restored));
        EXPECT_EQ(state.navigation().mode.get(), c.expected) << c.stored.toStdString();
        EXPECT_EQ(UserDefaults::atPath(path(suite)).string("lastMode"), toRaw(c.expected))
            << "the restored space is written straight back";
    }
}

TEST_F(NavigationRestoreTest, AStoredChatSpaceNeedsAUsableChatSession)
{
    writeSuiteFile("account.json", R"({"lastMode": "teamChat"})");
    auto state = makeState();
    EXPECT_EQ(state->navigation().mode.get(), AppMode::focus) << "nothing tells the state chat is usable";

    bool usable = false;
    state->navigation().teamChatSessionIsUsable = [&usable]() { return usable; };
    accountSuite().setString("lastMode", "teamChat");
    state->navigation().restore();
    EXPECT_EQ(state->navigation().mode.get(), AppMode::focus);

    usable = true;
    accountSuite().setString("lastMode", "teamChat");
    state->navigation().restore();
    EXPECT_EQ(state->navigation().mode.get(), AppMode::teamChat);
}

TEST_F(NavigationRestoreTest, OnlyAStoredListRestoresTheListLayout)
{
    const std::pair<QByteArray, FilesLayout> cases[] = {
        {"\"list\"", FilesLayout::list},
        {"\"grid\"", FilesLayout::grid},
        {"\"List\"", FilesLayout::grid},
        {"true", FilesLayout::grid},
        {"", FilesLayout::grid},
    };
    int index = 0;
    for (const auto &[stored, expected] : cases) {
        const QString suite = QStringLiteral("layout-%1.json").arg(index++);
        if (!stored.isEmpty())
            writeSuiteFile(suite, "{\"filesLayout\": " + stored + "}");
        AppState state(AppStateBinding(UserDefaults::atPath(path(suite)), sharedSuite(), standardSuite(), profileID));
        EXPECT_EQ(state.navigation().filesLayout.get(), expected) << stored.toStdString();
    }
}

} // namespace
