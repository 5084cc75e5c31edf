#include "state/AppState.h"

#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Spaces = QList<AppMode>;

const Spaces kDefaultOrder = {AppMode::today, AppMode::intelligence, AppMode::focus,
                              AppMode::review, AppMode::mail, AppMode::files,
                              AppMode::calendar, AppMode::people, AppMode::teamChat};

QStringList raw(const Spaces &spaces)
{
    QStringList texts;
    for (AppMode space : spaces)
        texts.append(toRaw(space));
    return texts;
}

class SidebarLayoutStateTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
    }

    SidebarLayoutState &sidebar() { return state->sidebarLayout(); }

    std::unique_ptr<AppState> state;
};

TEST_F(SidebarLayoutStateTest, TheCustomisableSpacesLeaveOutAdminAddonsAndOptionalAddonSpaces)
{
    EXPECT_EQ(SidebarLayoutState::customizableSpaces(), kDefaultOrder);
    EXPECT_EQ(sidebar().orderedSpaces(), kDefaultOrder);
    EXPECT_FALSE(sidebar().isSidebarLayoutCustomized());
}

TEST_F(SidebarLayoutStateTest, TheStoredOrderKeepsFirstOccurrencesOfCustomisableSpacesOnly)
{
    struct Case
    {
        QStringList stored;
        Spaces expectedHead;
    };
    const Case cases[] = {
        {{"mail", "mail", "no-such-space", "today"}, {AppMode::mail, AppMode::today}},
        {{"addons", "admin", "notepad", "projects", "people"}, {AppMode::people}},
        {{"teamChat", "files"}, {AppMode::teamChat, AppMode::files}},
    };
    for (const Case &c : cases) {
        sidebar().sidebarModeOrder.set(c.stored);
        Spaces expected = c.expectedHead;
        for (AppMode space : kDefaultOrder) {
            if (!expected.contains(space))
                expected.append(space);
        }
        EXPECT_EQ(sidebar().orderedSpaces(), expected) << c.stored.join(',').toStdString();
        EXPECT_TRUE(sidebar().isSidebarLayoutCustomized());
    }
}

TEST_F(SidebarLayoutStateTest, MovingSpacesStoresTheWholeOrder)
{
    struct Case
    {
        QList<int> sources;
        int target;
        Spaces expectedHead;
    };
    // Default order: today, intelligence, focus, review, mail, files, calendar, people, teamChat.
    const Case cases[] = {
        {{0}, 3, {AppMode::intelligence, AppMode::focus, AppMode::today, AppMode::review}},
        {{4}, 0, {AppMode::mail, AppMode::today, AppMode::intelligence}},
        {{1, 3}, 0, {AppMode::intelligence, AppMode::review, AppMode::today, AppMode::focus, AppMode::mail}},
        {{0}, 9, {AppMode::intelligence, AppMode::focus, AppMode::review, AppMode::mail, AppMode::files,
                  AppMode::calendar, AppMode::people, AppMode::teamChat, AppMode::today}},
        {{2}, 2, {AppMode::today, AppMode::intelligence, AppMode::focus}},
    };
    for (const Case &c : cases) {
        sidebar().sidebarModeOrder.set({});
        sidebar().moveSidebarSpaces(c.sources, c.target);
        const Spaces ordered = sidebar().orderedSpaces();
        EXPECT_EQ(ordered.mid(0, c.expectedHead.size()), c.expectedHead) << "target " << c.target;
        EXPECT_EQ(sharedSuite().stringList("sidebarModeOrder"), raw(ordered))
            << "the stored order covers every customisable space";
    }
}

TEST_F(SidebarLayoutStateTest, TheLastShownSpaceCannotBeHidden)
{
    // Chat is unavailable here, so the rail starts without it.
    const Spaces rail = sidebar().railSpaces();
    ASSERT_FALSE(rail.contains(AppMode::teamChat));
    for (qsizetype i = 1; i < rail.size(); ++i)
        sidebar().setSidebarSpace(rail.at(i), true);
    ASSERT_EQ(sidebar().railSpaces(), Spaces{rail.first()});
    EXPECT_TRUE(sidebar().isLastShownSidebarSpace(rail.first()));

    QSignalSpy hiddenChanged(sidebar().sidebarHiddenModes.notifier(), &PropertyNotifier::changed);
    sidebar().setSidebarSpace(rail.first(), true);
    EXPECT_EQ(sidebar().railSpaces(), Spaces{rail.first()});
    EXPECT_EQ(hiddenChanged.count(), 0) << "a refused hide changes nothing";
}

TEST_F(SidebarLayoutStateTest, AnUnavailableChatKeepsItsPlaceButNeverShows)
{
    sidebar().sidebarModeOrder.set({"teamChat", "mail"});
    EXPECT_EQ(sidebar().orderedSpaces().first(), AppMode::teamChat);
    EXPECT_FALSE(sidebar().railSpaces().contains(AppMode::teamChat));

    // Everything but chat hidden: the rail falls back to the first available space.
    QSet<QString> hidden;
    for (AppMode space : kDefaultOrder) {
        if (space != AppMode::teamChat)
            hidden.insert(toRaw(space));
    }
    sidebar().sidebarHiddenModes.set(hidden);
    EXPECT_EQ(sidebar().railSpaces(), Spaces{AppMode::mail});
}

TEST_F(SidebarLayoutStateTest, HidingAndShowingAlwaysStoresTheSortedSetAndNotifies)
{
    QSignalSpy hiddenChanged(sidebar().sidebarHiddenModes.notifier(), &PropertyNotifier::changed);
    sidebar().setSidebarSpace(AppMode::review, true);
    sidebar().setSidebarSpace(AppMode::files, true);
    sidebar().setSidebarSpace(AppMode::files, true);
    sidebar().setSidebarSpace(AppMode::calendar, false);
    EXPECT_EQ(hiddenChanged.count(), 4);
    EXPECT_EQ(sharedSuite().stringList("sidebarHiddenModes"), (QStringList{"files", "review"}));
    EXPECT_FALSE(sidebar().railSpaces().contains(AppMode::review));
}

TEST_F(SidebarLayoutStateTest, OnlyHiddenCustomisableSpacesCountAsCustomised)
{
    sidebar().sidebarHiddenModes.set({"notepad", "admin", "no-such-space"});
    EXPECT_FALSE(sidebar().isSidebarLayoutCustomized());
    sidebar().sidebarHiddenModes.set({"notepad", "people"});
    EXPECT_TRUE(sidebar().isSidebarLayoutCustomized());
}

TEST_F(SidebarLayoutStateTest, ResettingWritesEmptyArraysUnderBothKeys)
{
    sidebar().moveSidebarSpaces({0}, 2);
    sidebar().setSidebarSpace(AppMode::mail, true);

    sidebar().sidebarModeOrder.set({});
    sidebar().sidebarHiddenModes.set({});

    EXPECT_EQ(sharedSuite().stringList("sidebarModeOrder"), QStringList{});
    EXPECT_EQ(sharedSuite().stringList("sidebarHiddenModes"), QStringList{});
    EXPECT_FALSE(sidebar().isSidebarLayoutCustomized());
    EXPECT_FALSE(accountSuite().contains("sidebarModeOrder")) << "the layout is installation-wide";
}

TEST_F(SidebarLayoutStateTest, AddonEntriesAreTheEnabledOptionalAddonsInCatalogueOrder)
{
    state->addons().enabledAddonIDs.set({"projects", "chat", "lab-links", "timesheets", "unknown"});
    QStringList ids;
    for (const AddonDescriptor &descriptor : sidebar().addonSidebarEntries())
        ids.append(descriptor.id);
    // Chat is included (never an entry); timesheets needs the lab's grant.
    EXPECT_EQ(ids, (QStringList{"lab-links", "projects"}));
}

TEST_F(SidebarLayoutStateTest, AnAvailableChatShowsWhereTheOrderPutsIt)
{
    sidebar().teamChatIsAvailable = []() { return true; };
    sidebar().sidebarModeOrder.set({"teamChat", "mail"});
    EXPECT_EQ(sidebar().railSpaces().mid(0, 2), (Spaces{AppMode::teamChat, AppMode::mail}));

    // With chat the only space not hidden, it cannot be hidden itself.
    QSet<QString> hidden;
    for (AppMode space : kDefaultOrder) {
        if (space != AppMode::teamChat)
            hidden.insert(toRaw(space));
    }
    sidebar().sidebarHiddenModes.set(hidden);
    EXPECT_TRUE(sidebar().isLastShownSidebarSpace(AppMode::teamChat));
    sidebar().setSidebarSpace(AppMode::teamChat, true);
    EXPECT_EQ(sidebar().railSpaces(), Spaces{AppMode::teamChat});

    // Chat goes away: the rail falls back to the first available space.
    sidebar().teamChatIsAvailable = []() { return false; };
    EXPECT_EQ(sidebar().railSpaces(), Spaces{AppMode::mail});
}

class SidebarLayoutRestoreTest : public StateSuitesTest
{
};

TEST_F(SidebarLayoutRestoreTest, TheStoredLayoutIsRestoredAndWrittenBack)
{
    writeSuiteFile("shared.json", R"({"sidebarModeOrder": ["people", "mail", 3],
                                     "sidebarHiddenModes": ["review", "files"]})");
    auto state = makeState();
    EXPECT_EQ(state->sidebarLayout().sidebarModeOrder.get(), QStringList{})
        << "an array holding anything but texts reads as absent";
    EXPECT_EQ(state->sidebarLayout().sidebarHiddenModes.get(), (QSet<QString>{"review", "files"}));
    EXPECT_EQ(sharedSuite().stringList("sidebarModeOrder"), QStringList{});
    EXPECT_EQ(sharedSuite().stringList("sidebarHiddenModes"), (QStringList{"files", "review"}));
}

} // namespace
