#include "SidebarTestFixture.h"

#include "shell/views/SettingsSidebar.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

QStringList spaceKeys(const QStringList &keys)
{
    QStringList result;
    for (const QString &key : keys) {
        if (key.startsWith("space:") || key.startsWith("addon:"))
            result.append(key);
    }
    return result;
}

} // namespace

TEST_F(SidebarWidgetTest, ShowsTheSpacesInTheUsersOrderAndAddonsInTheirSection)
{
    state->sidebarLayout().sidebarModeOrder.set({"mail", "calendar", "today"});
    state->sidebarLayout().sidebarHiddenModes.set({"people", "files"});
    state->addons().enabledAddonIDs.set({"projects", "lab-links"});
    build();

    EXPECT_EQ(spaceKeys(list().selectableKeys()),
              (QStringList{"space:mail", "space:calendar", "space:today", "space:intelligence", "space:focus",
                           "space:review", "addon:lab-links", "addon:projects"}))
        << "the spaces of optional add-ons appear as add-on entries, not as spaces";
    EXPECT_EQ(list().sectionTitles(), (QStringList{"Spaces", "Add-ons"}));
    EXPECT_EQ(row("space:intelligence")->titleLabel()->text(), "Ask");
    EXPECT_EQ(row("space:focus")->titleLabel()->text(), "Tasks");

    // Showing a hidden space again adds its row at once.
    state->sidebarLayout().sidebarHiddenModes.set({"files"});
    EXPECT_NE(row("space:people"), nullptr);
    EXPECT_EQ(row("space:files"), nullptr);
}

TEST_F(SidebarWidgetTest, NoAddonSectionWithoutEntries)
{
    build();
    EXPECT_EQ(list().sectionTitles(), QStringList{"Spaces"});
}

TEST_F(SidebarWidgetTest, ChoosingARowGoesThereAndTheHighlightFollowsTheState)
{
    build();
    QTest::mouseClick(row("space:calendar"), Qt::LeftButton);
    EXPECT_EQ(state->navigation().mode(), AppMode::calendar);
    EXPECT_EQ(list().highlightedKey(), "space:calendar");

    // A menu command or shortcut changes the space: the highlight moves.
    state->navigation().mode.set(AppMode::today);
    EXPECT_EQ(list().highlightedKey(), "space:today");

    // An add-on whose destination is a space is highlighted instead of it.
    state->addons().enabledAddonIDs.set({"projects"});
    state->navigation().mode.set(AppMode::projects);
    EXPECT_EQ(list().highlightedKey(), "addon:projects");
}

TEST_F(SidebarWidgetTest, ArrowKeysMoveTheSelectionThroughTheRows)
{
    state->navigation().mode.set(AppMode::today);
    build();
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(state->navigation().mode(), AppMode::intelligence);
    QTest::keyClick(&list(), Qt::Key_Up);
    EXPECT_EQ(state->navigation().mode(), AppMode::today);
}

TEST_F(SidebarWidgetTest, BadgesShowTheCountsUncapped)
{
    build();
    EXPECT_FALSE(row("space:focus")->badgeLabel()->isVisibleTo(row("space:focus")));

    state->taskView().dueTodoCount.set(150);
    state->folderScopes().reviewDueCount.set(7);
    EXPECT_TRUE(row("space:focus")->badgeLabel()->isVisibleTo(row("space:focus")));
    EXPECT_EQ(row("space:focus")->badgeLabel()->text(), "150");
    EXPECT_EQ(row("space:review")->badgeLabel()->text(), "7");
    EXPECT_FALSE(row("space:mail")->badgeLabel()->isVisibleTo(row("space:mail")));
}

TEST_F(SidebarWidgetTest, SettingsReplaceTheSpacesUntilDoneOrEscape)
{
    build();
    sidebar->show();
    state->navigation().showSettings.set(true);
    EXPECT_TRUE(sidebar->showsSettings());
    auto *settings = sidebar->settingsSidebar();
    EXPECT_EQ(settings->doneButton()->text(), "Done");
    EXPECT_EQ(settings->doneButton()->toolTip(), "Leave Settings (Esc)");

    // The page list follows the selected page both ways.
    state->navigation().settingsSelectedPage.set(SettingsPage::spam);
    EXPECT_EQ(settings->pageList()->currentItem()->text(), "Spam");
    const auto tags = settings->pageList()->findItems("Tags", Qt::MatchExactly);
    ASSERT_EQ(tags.size(), 1);
    settings->pageList()->setCurrentItem(tags.first());
    EXPECT_EQ(state->navigation().settingsSelectedPage(), SettingsPage::tags);

    QTest::mouseClick(settings->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(state->navigation().showSettings());
    EXPECT_FALSE(sidebar->showsSettings());

    state->navigation().showSettings.set(true);
    QApplication::setActiveWindow(sidebar.get());
    QTest::keyClick(sidebar.get(), Qt::Key_Escape);
    EXPECT_FALSE(state->navigation().showSettings());
}

TEST_F(SidebarWidgetTest, NewChatButtonOpensAskWithANewChatRequest)
{
    build();
    // No saved conversations: a plain row, with the button over it.
    EXPECT_EQ(row("space:intelligence")->disclosureButton(), nullptr);
    QToolButton *button = list().newChatButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "New chat (Ctrl+N)");
    EXPECT_EQ(button->accessibleName(), "New chat");

    const qint64 before = state->assistantPresentation().intelligenceNewChatRequest();
    list().newChatButton()->click();
    EXPECT_EQ(state->navigation().mode(), AppMode::intelligence);
    EXPECT_EQ(state->assistantPresentation().intelligenceNewChatRequest(), before + 1);
}
