#include "ChromeStateTest.h"

#include "shell/core/ShellSearch.h"

#include "shell/views/ContentColumn.h"
#include "shell/views/NativeShellView.h"
#include "shell/views/SpaceToolbarActions.h"
#include "update/AppUpdater.h"

#include <QLineEdit>
#include <QWindow>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class NativeShellViewTest : public ChromeStateTest
{
protected:
    void build()
    {
        state = makeChromeState();
        auto *detail = new QWidget;
        detail->setObjectName(QStringLiteral("detail"));
        shell = std::make_unique<NativeShellView>(*state, updater, detail);
        shell->resize(1200, 700);
    }

    // Types `text` into the toolbar search field and presses Return.
    void typeAndSubmit(const QString &text)
    {
        QLineEdit *field = shell->searchField();
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    AppUpdater updater;
    std::unique_ptr<AppState> state;
    std::unique_ptr<NativeShellView> shell;
};

TEST_F(NativeShellViewTest, WindowTitleFollowsSpaceSettingsAndActivity)
{
    build();
    state->navigation().mode.set(AppMode::mail);
    state->mailSyncStatus().visibleMailTotal.set(1234);
    settle();
    EXPECT_EQ(shell->navigationTitle(), QStringLiteral("Mail"));
    EXPECT_EQ(shell->navigationSubtitle(), QStringLiteral("1,234 visible emails"));
    EXPECT_EQ(shell->windowTitle(), QStringLiteral("Mail — 1,234 visible emails"));

    state->navigation().mode.set(AppMode::intelligence);
    settle();
    EXPECT_EQ(shell->navigationTitle(), QStringLiteral("Ask"));
    EXPECT_EQ(shell->navigationSubtitle(), QString());
    EXPECT_EQ(shell->windowTitle(), QStringLiteral("Ask"));

    state->navigation().mode.set(AppMode::teamChat);
    state->teamChatView().teamChatActivityOpen.set(true);
    settle();
    EXPECT_EQ(shell->navigationTitle(), QStringLiteral("Activity"));
    EXPECT_TRUE(shell->searchField()->isHidden());

    state->navigation().settingsSelectedPage.set(SettingsPage::notifications);
    state->navigation().showSettings.set(true);
    settle();
    EXPECT_EQ(shell->navigationTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(shell->navigationSubtitle(), toRaw(SettingsPage::notifications));
    EXPECT_TRUE(shell->searchField()->isHidden());
}

TEST_F(NativeShellViewTest, OutsideTextInTitleIsShownLiterally)
{
    build();
    state->navigation().mode.set(AppMode::teamChat);
    state->collaborationSession().teamWorkspaceName.restore(QStringLiteral("Lab [*] North"));
    state->teamChatView().teamChatActivityOpen.set(true);
    settle();
    EXPECT_EQ(shell->navigationSubtitle(), QStringLiteral("Lab [*] North"));
    // Qt would take a lone "[*]" for the modified marker and drop it.
    shell->show();
    settle();
    ASSERT_NE(shell->windowHandle(), nullptr);
    EXPECT_EQ(shell->windowHandle()->title(), QStringLiteral("Activity — Lab [*] North"));
}

struct SearchCase
{
    AppMode mode;
    QString prompt;
    bool opensGlobalSearch;
};

class NativeShellSearchTest : public NativeShellViewTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(NativeShellSearchTest, PromptAndReturn)
{
    const SearchCase &row = GetParam();
    ShellCommands::pendingOperations().globalSearchOverlay = true;
    build();
    state->navigation().launchPhase.set(LaunchPhase::ready);
    state->navigation().mode.set(row.mode);
    settle();
    ASSERT_FALSE(shell->searchField()->isHidden());
    EXPECT_EQ(shell->searchField()->placeholderText(), row.prompt);

    typeAndSubmit(QStringLiteral("  pcr buffer  "));
    EXPECT_EQ(state->navigation().showGlobalSearch(), row.opensGlobalSearch);
    if (row.opensGlobalSearch) {
        EXPECT_EQ(state->navigation().globalSearchSeed(), std::optional<QString>(QStringLiteral("pcr buffer")));
        EXPECT_EQ(shell->searchField()->text(), QString());
    } else {
        // The space filters by the text as typed; Return leaves it alone.
        EXPECT_EQ(shell->searchField()->text(), QStringLiteral("  pcr buffer  "));
        EXPECT_FALSE(state->navigation().globalSearchSeed().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Spaces, NativeShellSearchTest,
                         ::testing::Values(SearchCase{AppMode::today, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::intelligence, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::focus, QStringLiteral("Search tasks"), false},
                                           SearchCase{AppMode::admin, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::review, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::mail, QStringLiteral("Search mail"), false},
                                           SearchCase{AppMode::files, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::calendar, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::projects, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::notepad, QStringLiteral("Search"), true},
                                           SearchCase{AppMode::people, QStringLiteral("Search people"), false},
                                           SearchCase{AppMode::teamChat, QStringLiteral("Search this channel"),
                                                      false},
                                           SearchCase{AppMode::addons, QStringLiteral("Search"), true}));

TEST_F(NativeShellViewTest, FilteringSpacesEditTheirOwnQuery)
{
    build();
    state->navigation().mode.set(AppMode::mail);
    settle();
    QTest::keyClicks(shell->searchField(), QStringLiteral("invoice"));
    EXPECT_EQ(state->mailView().filters().text, QStringLiteral("invoice"));

    state->navigation().mode.set(AppMode::people);
    settle();
    EXPECT_EQ(shell->searchField()->text(), QString());
    QTest::keyClicks(shell->searchField(), QStringLiteral("ada"));
    EXPECT_EQ(state->peopleView().peopleSearchQuery(), QStringLiteral("ada"));
    EXPECT_EQ(state->mailView().filters().text, QStringLiteral("invoice"));

    state->navigation().mode.set(AppMode::focus);
    settle();
    QTest::keyClicks(shell->searchField(), QStringLiteral("grant"));
    EXPECT_EQ(state->taskView().taskSearchQuery(), QStringLiteral("grant"));

    state->navigation().mode.set(AppMode::mail);
    settle();
    EXPECT_EQ(shell->searchField()->text(), QStringLiteral("invoice"));
}

TEST_F(NativeShellViewTest, WindowQueryIsKeptAcrossSpacesAndClearedBySubmit)
{
    ShellCommands::pendingOperations().globalSearchOverlay = true;
    build();
    state->navigation().launchPhase.set(LaunchPhase::ready);
    state->navigation().mode.set(AppMode::today);
    settle();
    QTest::keyClicks(shell->searchField(), QStringLiteral("  "));
    state->navigation().mode.set(AppMode::calendar);
    settle();
    EXPECT_EQ(shell->searchField()->text(), QStringLiteral("  "));

    // Only white space: global search opens without a seed.
    QTest::keyClick(shell->searchField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(state->navigation().showGlobalSearch());
    EXPECT_FALSE(state->navigation().globalSearchSeed().has_value());
    EXPECT_EQ(shell->searchField()->text(), QString());
}

TEST_F(NativeShellViewTest, WithoutGlobalSearchOnlyTheFilteringSpacesTakeText)
{
    build();
    state->navigation().launchPhase.set(LaunchPhase::ready);
    state->navigation().mode.set(AppMode::today);
    settle();
    QLineEdit *field = shell->searchField();
    EXPECT_FALSE(field->isEnabled());
    QTest::keyClicks(field, QStringLiteral("grant"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(state->navigation().showGlobalSearch());

    // Return does nothing either when the text is already there.
    QString windowQuery = QStringLiteral("grant");
    EXPECT_FALSE(ShellSearch::submit(*state, windowQuery));
    EXPECT_EQ(windowQuery, QStringLiteral("grant")) << "the text stays";
    EXPECT_FALSE(state->navigation().showGlobalSearch());

    state->navigation().mode.set(AppMode::mail);
    settle();
    EXPECT_TRUE(field->isEnabled()) << "mail filters in place";

    ShellCommands::pendingOperations().globalSearchOverlay = true;
    state->navigation().mode.set(AppMode::today);
    settle();
    EXPECT_TRUE(field->isEnabled());
    typeAndSubmit(QStringLiteral("grant"));
    EXPECT_TRUE(state->navigation().showGlobalSearch());
    EXPECT_EQ(state->navigation().globalSearchSeed(), QStringLiteral("grant"));
}

TEST_F(NativeShellViewTest, TheSyncButtonFollowsTheSyncOperationAndTheAccount)
{
    int syncs = 0;
    build();
    AccountConnectionState &connection = state->accountConnection();
    connection.serverURL.restore(QStringLiteral("https://mail.example.org/EWS/Exchange.asmx"));
    connection.username.restore(QStringLiteral("ada@example.org"));
    connection.password.set(QStringLiteral("secret"));
    settle();
    EXPECT_FALSE(shell->syncButton()->isEnabled()) << "no synchronisation pass installed";
    EXPECT_EQ(shell->syncButton()->toolTip(),
              QStringLiteral("Mail synchronisation is not available in this version yet."));

    ShellCommands::pendingOperations().syncNow = [&syncs](AppState &) { ++syncs; };
    state->mailSyncStatus().isSyncing.set(true);
    settle();
    EXPECT_FALSE(shell->syncButton()->isEnabled()) << "already syncing";
    state->mailSyncStatus().isSyncing.set(false);
    settle();
    ASSERT_TRUE(shell->syncButton()->isEnabled()) << "no import needed, unlike the menu item";
    EXPECT_EQ(shell->syncButton()->toolTip(), QStringLiteral("Sync now (Ctrl+R)"));
    shell->syncButton()->click();
    EXPECT_EQ(syncs, 1);

    connection.password.set(QString());
    settle();
    EXPECT_FALSE(shell->syncButton()->isEnabled()) << "not configured";
}

TEST_F(NativeShellViewTest, AssistantToggleWritesTheSettingAndFollowsTheSpace)
{
    build();
    state->navigation().mode.set(AppMode::mail);
    settle();
    EXPECT_FALSE(shell->assistantPresented());
    EXPECT_EQ(shell->assistantButton()->toolTip(), QStringLiteral("Show the assistant (Ctrl+Shift+A)"));

    shell->assistantButton()->click();
    settle();
    EXPECT_TRUE(state->assistantPresentation().showAIChat());
    EXPECT_EQ(standardSuite().boolean(QStringLiteral("showAIChat")), std::optional<bool>(true));
    EXPECT_TRUE(shell->assistantPresented());
    EXPECT_FALSE(shell->assistantPanel()->isHidden());
    EXPECT_EQ(shell->assistantButton()->toolTip(), QStringLiteral("Hide the assistant (Ctrl+Shift+A)"));

    // The assistant's own space hides the panel without changing the setting.
    state->navigation().mode.set(AppMode::intelligence);
    settle();
    EXPECT_FALSE(shell->assistantPresented());
    EXPECT_TRUE(shell->assistantPanel()->isHidden());
    EXPECT_FALSE(shell->assistantButton()->isEnabled());
    EXPECT_TRUE(state->assistantPresentation().showAIChat());

    state->navigation().mode.set(AppMode::files);
    settle();
    EXPECT_FALSE(shell->assistantPanel()->isHidden());
    state->navigation().showSettings.set(true);
    settle();
    EXPECT_FALSE(shell->assistantButton()->isEnabled());
    state->navigation().showSettings.set(false);
    settle();

    // The panel's own close control writes false.
    auto *close = shell->assistantPanel()->findChild<QToolButton *>(QStringLiteral("assistantPanelClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    settle();
    EXPECT_FALSE(state->assistantPresentation().showAIChat());
    EXPECT_EQ(standardSuite().boolean(QStringLiteral("showAIChat")), std::optional<bool>(false));
    EXPECT_TRUE(shell->assistantPanel()->isHidden());
}

TEST_F(NativeShellViewTest, AssistantIdealWidthIsClamped)
{
    const std::pair<std::optional<double>, int> rows[] = {{200, 300}, {900, 460}, {std::nullopt, 340}, {380, 380}};
    for (const auto &[stored, expected] : rows) {
        UserDefaults standard = standardSuite();
        if (stored)
            standard.setNumber(NativeShellView::assistantWidthKey, *stored);
        else
            standard.remove(NativeShellView::assistantWidthKey);
        build();
        EXPECT_EQ(shell->assistantIdealWidth(), expected) << (stored ? *stored : -1);
        shell.reset();
        state.reset();
    }
}

TEST_F(NativeShellViewTest, SpaceActionsDisappearWithSettingsAndSyncSaysWhyItIsOff)
{
    build();
    state->navigation().mode.set(AppMode::mail);
    settle();
    EXPECT_NE(shell->trailingActions()->control(QStringLiteral("newMail")), nullptr);
    state->navigation().showSettings.set(true);
    settle();
    EXPECT_EQ(shell->trailingActions()->control(QStringLiteral("newMail")), nullptr);
    EXPECT_FALSE(shell->syncButton()->isEnabled());
    EXPECT_FALSE(shell->syncButton()->toolTip().isEmpty());
}

TEST_F(NativeShellViewTest, ContentColumnWidthIsInfiniteUntilLaidOut)
{
    build();
    QWidget *detail = shell->findChild<QWidget *>(QStringLiteral("detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(std::isinf(ContentColumn::contentColumnWidth(detail)));
    QWidget outside;
    EXPECT_TRUE(std::isinf(ContentColumn::contentColumnWidth(&outside)));

    shell->show();
    settle();
    const double width = ContentColumn::contentColumnWidth(detail);
    EXPECT_FALSE(std::isinf(width));
    EXPECT_EQ(width, shell->contentColumn()->width());
}

} // namespace
