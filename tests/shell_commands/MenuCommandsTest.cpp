#include "shell/views/MenuCommands.h"

#include "shell/ShortcutBinder.h"
#include "shell/core/AppStateHolder.h"
#include "update/AppUpdater.h"

#include "CommandsFixture.h"
#include "QtPrinters.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MenuCommandsTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        installRecordingOperations();
        holder = std::make_unique<AppStateHolder>(makeState());
        makeReady(state());
        window = std::make_unique<QMainWindow>();
        // A plain focus widget: a text field would take some Ctrl keys itself.
        focus = new QWidget(window.get());
        focus->setFocusPolicy(Qt::StrongFocus);
        window->setCentralWidget(focus);
        menus = new MenuCommands(*window, *holder, updater);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        focus->setFocus();
    }

    void TearDown() override
    {
        window.reset();
        holder.reset();
        CommandsFixture::TearDown();
    }

    AppState &state() const { return holder->current(); }

    // A menu item by its object name ("newItem", "settings", "mode-people", …).
    QAction *item(const QString &name) const
    {
        for (QMenu *menu : {menus->fileMenu(), menus->editMenu(), menus->viewMenu(), menus->helpMenu()}) {
            for (QAction *action : menu->actions()) {
                if (action->objectName() == name)
                    return action;
            }
        }
        return nullptr;
    }
    QAction *item(BindableAction action) const { return menus->action(action); }

    static bool present(QAction *action) { return action && action->isVisible(); }

    QStringList viewSpaceItems() const
    {
        QStringList names;
        for (QAction *action : menus->viewMenu()->actions()) {
            if (action->objectName().startsWith(QLatin1String("mode-"))
                || action->objectName().startsWith(QLatin1String("addon-")))
                names.append(action->objectName());
        }
        return names;
    }

    AppUpdater updater;
    std::unique_ptr<AppStateHolder> holder;
    std::unique_ptr<QMainWindow> window;
    QWidget *focus = nullptr;
    MenuCommands *menus = nullptr;
};

TEST_F(MenuCommandsTest, TheNewItemFollowsTheSpaceAndTheSettings)
{
    struct Case
    {
        AppMode mode;
        bool settingsOpen;
        bool configured;
        const char *title;
        bool enabled;
    };
    const Case cases[] = {
        {AppMode::intelligence, false, false, "New Chat", true},
        {AppMode::intelligence, true, false, "New Task", true},
        {AppMode::calendar, false, false, "New Event", false},
        {AppMode::calendar, false, true, "New Event", true},
        {AppMode::mail, false, false, "New Mail", false},
        {AppMode::mail, false, true, "New Mail", true},
        {AppMode::mail, true, false, "New Task", true},
        {AppMode::people, false, false, "New Task", true},
    };
    for (const Case &c : cases) {
        if (c.configured)
            configureExchange(state());
        else
            state().accountConnection().password.restore(QString());
        state().navigation().showSettings.set(c.settingsOpen);
        state().navigation().mode.set(c.mode);
        menus->refresh();
        EXPECT_EQ(item("newItem")->text(), QString::fromUtf8(c.title)) << toRaw(c.mode).toStdString();
        EXPECT_EQ(item("newItem")->isEnabled(), c.enabled) << c.title << " in " << toRaw(c.mode).toStdString();
    }
    EXPECT_EQ(item("newItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST_F(MenuCommandsTest, ADemoAccountMayWriteNewMailWithoutAConfiguration)
{
    isDemo = true;
    holder->replace(makeState());
    makeReady(state());
    state().navigation().mode.set(AppMode::mail);
    ASSERT_FALSE(state().accountConnection().isConfigured());
    EXPECT_EQ(item("newItem")->text(), QStringLiteral("New Mail"));
    EXPECT_TRUE(item("newItem")->isEnabled());
    item("newItem")->trigger();
    EXPECT_TRUE(state().mailView().newMessageComposeRequest.get().has_value());
}

TEST_F(MenuCommandsTest, EachItemRoutesToItsStateChangeOrOperation)
{
    canMakeTask = true;
    workClockStarted = true;
    struct Case
    {
        const char *name;
        std::function<void(NavigationState &)> prepare;
        std::function<QAction *()> item;
        std::function<bool(AppState &)> happened;
    };
    const auto called = [this](const char *call) {
        return [this, call](AppState &) { return calls == QStringList{QString::fromUtf8(call)}; };
    };
    const auto none = [](NavigationState &) {};
    const QList<Case> cases = {
        {"new chat", [](NavigationState &n) { n.mode.set(AppMode::intelligence); }, [this] { return item("newItem"); },
         [](AppState &s) { return s.assistantPresentation().intelligenceNewChatRequest.get() == 1; }},
        {"new event", [](NavigationState &n) { n.mode.set(AppMode::calendar); }, [this] { return item("newItem"); },
         [](AppState &s) { return s.navigation().newEventRequest.get() == 1; }},
        {"new task over the settings",
         [](NavigationState &n) {
             n.mode.set(AppMode::calendar);
             n.showSettings.set(true);
         },
         [this] { return item("newItem"); },
         [](AppState &s) {
             return !s.navigation().showSettings.get() && s.navigation().mode.get() == AppMode::focus
                 && s.navigation().quickAddFocusRequest.get() == 1 && s.navigation().newEventRequest.get() == 0;
         }},
        {"new mail", [](NavigationState &n) { n.mode.set(AppMode::mail); }, [this] { return item("newItem"); },
         [](AppState &s) { return s.mailView().newMessageComposeRequest.get().has_value(); }},
        {"a space over the settings", [](NavigationState &n) { n.showSettings.set(true); },
         [this] { return item("mode-people"); },
         [](AppState &s) { return !s.navigation().showSettings.get() && s.navigation().mode.get() == AppMode::people; }},
        {"settings", none, [this] { return item("settings"); },
         [](AppState &s) { return s.navigation().showSettings.get(); }},
        {"search", none, [this] { return item(BindableAction::searchEverything); },
         [](AppState &s) { return s.navigation().showGlobalSearch.get() && !s.navigation().globalSearchSeed.get(); }},
        {"palette", none, [this] { return item(BindableAction::commandPalette); },
         [](AppState &s) { return s.navigation().showCommandPalette.get(); }},
        {"shortcuts", none, [this] { return item(BindableAction::shortcutHelp); },
         [](AppState &s) { return s.navigation().showShortcutHelp.get(); }},
        {"notebook", none, [this] { return item(BindableAction::addToNotebook); },
         [](AppState &s) { return s.navigation().showNotebookCapture.get(); }},
        {"log work", none, [this] { return item(BindableAction::logWork); }, called("capture log")},
        {"quick log", none, [this] { return item("quickCaptureLog"); }, called("capture log")},
        {"quick ask", none, [this] { return item("quickCaptureAsk"); }, called("capture ask")},
        {"stop work", none, [this] { return item("stopWork"); }, called("stopWork")},
        {"make task", none, [this] { return item(BindableAction::makeTaskFromEmail); }, called("makeTask")},
        {"previous", [](NavigationState &n) { n.mode.set(AppMode::mail); },
         [this] { return item(BindableAction::previousEmail); }, called("selectAdjacentEmail -1")},
        {"next", [](NavigationState &n) { n.mode.set(AppMode::mail); },
         [this] { return item(BindableAction::nextEmail); }, called("selectAdjacentEmail 1")},
        {"recap", none, [this] { return item("weeklyRecap"); }, called("recap")},
        {"sync", none, [this] { return item(BindableAction::syncNow); }, called("syncNow")},
    };
    for (const Case &c : cases) {
        // A fresh account state for each item, reached through the holder.
        holder->replace(makeState());
        AppState &current = state();
        makeReady(current);
        configureExchange(current);
        current.accountConnection().hasImported.set(true);
        enableAddons(current, {QStringLiteral("notepad"), QStringLiteral("work-time")});
        calls.clear();
        c.prepare(current.navigation());
        menus->refresh();
        QAction *action = c.item();
        ASSERT_NE(action, nullptr) << c.name;
        ASSERT_TRUE(action->isEnabled()) << c.name;
        action->trigger();
        EXPECT_TRUE(c.happened(current)) << c.name;
    }
}

TEST_F(MenuCommandsTest, NewMailDuringARestoreSaysWhyAndOpensNothing)
{
    configureExchange(state());
    state().addonOperations().reactions.isRestoringLocalBackup = [] { return true; };
    state().navigation().mode.set(AppMode::mail);
    item("newItem")->trigger();
    EXPECT_EQ(state().accountConnection().status.get(),
              ConnectionStatus::failed(
                  QStringLiteral("Wait for local backup restoration to finish before editing or sending mail.")));
    EXPECT_EQ(state().mailView().newMessageComposeRequest.get(), std::nullopt);
}

TEST_F(MenuCommandsTest, ShortcutsActThroughTheMenuAndAReboundOneAtOnce)
{
    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(state().navigation().showCommandPalette.get());
    state().navigation().showCommandPalette.set(false);

    ASSERT_EQ(state().keyboardSettings().setBinding({QStringLiteral("p"), KeyBinding::kControl | KeyBinding::kCommand},
                                                    BindableAction::commandPalette),
              std::nullopt);
    EXPECT_EQ(item(BindableAction::commandPalette)->shortcut(), QKeySequence(Qt::META | Qt::CTRL | Qt::Key_P));
    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(state().navigation().showCommandPalette.get()) << "the old keys are free";
    QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(state().navigation().showCommandPalette.get());

    QTest::keyClick(focus, Qt::Key_8, Qt::ControlModifier);
    EXPECT_EQ(state().navigation().mode.get(), AppMode::people);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(state().navigation().mode.get(), AppMode::addons);
    QTest::keyClick(focus, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_TRUE(state().navigation().showShortcutHelp.get());
}

TEST_F(MenuCommandsTest, AStoredBindingWithoutAKeyLeavesTheDefault)
{
    state().keyboardSettings().keyBindings.set({{QStringLiteral("syncNow"), KeyBinding{QString(), KeyBinding::kCommand}}});
    EXPECT_EQ(item(BindableAction::syncNow)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

TEST_F(MenuCommandsTest, AddonGatedItemsAreAbsentWhileTheirAddonIsOff)
{
    const auto gated = [this] {
        return QList<bool>{present(item(BindableAction::addToNotebook)), present(item(BindableAction::logWork)),
                           present(item("quickCaptureLog")), present(item("stopWork"))};
    };
    EXPECT_EQ(gated(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(present(item("quickCaptureAsk")));
    EXPECT_FALSE(item(BindableAction::addToNotebook)->isEnabled()) << "absent: its shortcut does not act";
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(state().navigation().showNotebookCapture.get());

    enableAddons(state(), {QStringLiteral("notepad")});
    EXPECT_EQ(gated(), (QList<bool>{true, true, true, false}));
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(state().navigation().showNotebookCapture.get());

    enableAddons(state(), {QStringLiteral("work-time")});
    EXPECT_EQ(gated(), (QList<bool>{false, false, false, true}));
}

TEST_F(MenuCommandsTest, WhileLaunchingOnlyTheSpacesAndUngatedItemsStayEnabled)
{
    enableAddons(state(), {QStringLiteral("notepad"), QStringLiteral("work-time")});
    workClockStarted = true;
    for (const LaunchPhase phase : {LaunchPhase::launching, LaunchPhase::onboarding}) {
        state().navigation().launchPhase.set(phase);
        for (QAction *action : {item("settings"), item(BindableAction::searchEverything),
                                item(BindableAction::commandPalette), item("weeklyRecap"),
                                item(BindableAction::shortcutHelp), item("quickCaptureLog"), item("quickCaptureAsk"),
                                item(BindableAction::addToNotebook), item(BindableAction::logWork), item("stopWork")})
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        for (const QString &space : viewSpaceItems())
            EXPECT_TRUE(item(space)->isEnabled()) << space.toStdString();
        EXPECT_TRUE(item("newItem")->isEnabled());
    }
    state().navigation().launchPhase.set(LaunchPhase::ready);
    EXPECT_TRUE(item("settings")->isEnabled());
    EXPECT_TRUE(item("weeklyRecap")->isEnabled());
}

TEST_F(MenuCommandsTest, CommandsWithoutTheirOperationStayDisabled)
{
    ShellCommands::pendingOperations() = {};
    configureExchange(state());
    state().accountConnection().hasImported.set(true);
    enableAddons(state(), {QStringLiteral("notepad"), QStringLiteral("work-time")});
    state().navigation().mode.set(AppMode::mail);
    for (QAction *action : {item(BindableAction::syncNow), item(BindableAction::previousEmail),
                            item(BindableAction::nextEmail), item(BindableAction::makeTaskFromEmail),
                            item(BindableAction::logWork), item("quickCaptureLog"), item("quickCaptureAsk"),
                            item("stopWork"), item("weeklyRecap"), item(BindableAction::searchEverything),
                            item(BindableAction::addToNotebook), item("newItem")})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(item("newItem")->text(), QStringLiteral("New Mail"));

    // Their keys do not raise a request that nothing would answer.
    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(state().navigation().showGlobalSearch.get());
    EXPECT_FALSE(state().navigation().showNotebookCapture.get());
    EXPECT_EQ(state().mailView().newMessageComposeRequest.get(), std::nullopt);

    // Each is enabled by the view that answers it.
    ShellCommands::pendingOperations().globalSearchOverlay = true;
    ShellCommands::pendingOperations().notebookCaptureOverlay = true;
    ShellCommands::pendingOperations().newMessageComposer = true;
    menus->refresh();
    for (QAction *action : {item(BindableAction::searchEverything), item(BindableAction::addToNotebook),
                            item("newItem")})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(MenuCommandsTest, EnabledRulesFollowTheirValues)
{
    enableAddons(state(), {QStringLiteral("work-time")});
    EXPECT_FALSE(item("stopWork")->isEnabled()) << "no session started today";
    workClockStarted = true;
    menus->refresh();
    EXPECT_TRUE(item("stopWork")->isEnabled());
    state().addonFeatures().workClockOperationInProgress.set(true);
    EXPECT_FALSE(item("stopWork")->isEnabled());

    EXPECT_FALSE(item(BindableAction::syncNow)->isEnabled()) << "not configured";
    configureExchange(state());
    state().accountConnection().hasImported.set(true);
    EXPECT_TRUE(item(BindableAction::syncNow)->isEnabled());
    state().mailSyncStatus().isSyncing.set(true);
    EXPECT_FALSE(item(BindableAction::syncNow)->isEnabled());

    state().navigation().mode.set(AppMode::mail);
    EXPECT_TRUE(item(BindableAction::nextEmail)->isEnabled());
    state().navigation().showSettings.set(true);
    EXPECT_FALSE(item(BindableAction::nextEmail)->isEnabled());
    state().navigation().showSettings.set(false);
    state().navigation().mode.set(AppMode::today);
    EXPECT_FALSE(item(BindableAction::previousEmail)->isEnabled());

    EXPECT_FALSE(item("checkForUpdates")->isEnabled());
    updater.canCheckForUpdates.set(true);
    EXPECT_TRUE(item("checkForUpdates")->isEnabled());
    item("checkForUpdates")->trigger();
    EXPECT_TRUE(updater.isPresented.get());
}

TEST_F(MenuCommandsTest, TheAssistantToggleFlipsAndRemembers)
{
    QAction *toggle = item(BindableAction::toggleAssistant);
    const bool shown = state().assistantPresentation().showAIChat.get();
    EXPECT_EQ(toggle->text(), shown ? QStringLiteral("Hide Assistant Sidebar") : QStringLiteral("Show Assistant Sidebar"));
    toggle->trigger();
    EXPECT_EQ(state().assistantPresentation().showAIChat.get(), !shown);
    EXPECT_EQ(state().standardDefaults().boolean(QStringLiteral("showAIChat")), !shown);
    EXPECT_EQ(toggle->text(), shown ? QStringLiteral("Show Assistant Sidebar") : QStringLiteral("Hide Assistant Sidebar"));
    state().navigation().mode.set(AppMode::intelligence);
    EXPECT_FALSE(toggle->isEnabled());
}

TEST_F(MenuCommandsTest, QuickCaptureTitlesShowTheSystemWideKeys)
{
    enableAddons(state(), {QStringLiteral("notepad")});
    EXPECT_EQ(item("quickCaptureLog")->text(), QStringLiteral("Quick Capture — Log (Meta+Alt+L)"));
    EXPECT_EQ(item("quickCaptureAsk")->text(), QStringLiteral("Quick Capture — Ask (Meta+Alt+A)"));
    state().keyboardSettings().globalAskCaptureBinding.set(
        GlobalCaptureBinding{0, GlobalCaptureBinding::kControl | GlobalCaptureBinding::kShift, "Meta+Shift+A"});
    EXPECT_EQ(item("quickCaptureAsk")->text(), QStringLiteral("Quick Capture — Ask (Meta+Shift+A)"));
    EXPECT_TRUE(item("quickCaptureLog")->shortcut().isEmpty());
}

TEST_F(MenuCommandsTest, TheChatItemComesAndGoesWithTeamChatAndAddonsStaysLast)
{
    bool chat = false;
    state().sidebarLayout().teamChatIsAvailable = [&chat] { return chat; };
    menus->refresh();
    EXPECT_FALSE(viewSpaceItems().contains(QStringLiteral("mode-teamChat")));
    EXPECT_FALSE(viewSpaceItems().contains(QStringLiteral("mode-admin")));
    EXPECT_EQ(viewSpaceItems().last(), QStringLiteral("mode-addons"));
    chat = true;
    emit menus->viewMenu()->aboutToShow();
    const QStringList withChat = viewSpaceItems();
    EXPECT_EQ(withChat.last(), QStringLiteral("mode-addons"));
    ASSERT_TRUE(withChat.contains(QStringLiteral("mode-teamChat")) || withChat.contains(QStringLiteral("addon-chat")))
        << withChat.join(u',').toStdString();
    EXPECT_EQ(item("mode-addons")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_EQ(item("mode-today")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
}

TEST_F(MenuCommandsTest, ANewAccountStateTakesOverEveryItem)
{
    QAction *oldPalette = item(BindableAction::commandPalette);
    const qsizetype position = menus->editMenu()->actions().indexOf(oldPalette);
    AppState *previous = &state();

    auto next = makeState();
    next->navigation().mode.set(AppMode::intelligence);
    holder->replace(std::move(next));
    EXPECT_EQ(item("newItem")->text(), QStringLiteral("New Chat"));
    EXPECT_FALSE(item("settings")->isEnabled()) << "the new account is still launching";
    EXPECT_EQ(menus->editMenu()->actions().indexOf(item(BindableAction::commandPalette)), position)
        << "the new binder's action takes the old one's place";
    EXPECT_EQ(window->actions().size(), allBindableActions().size()) << "the old actions are gone";

    makeReady(state());
    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(state().navigation().showCommandPalette.get());
    EXPECT_NE(previous, &state());
}

} // namespace
