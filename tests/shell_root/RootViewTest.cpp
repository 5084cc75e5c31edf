// The root view and the main interface, offscreen.

#include "RootFixture.h"

#include "accounts/views/AddAccountView.h"
#include "addons/views/AddonsView.h"
#include "design/views/InkButton.h"
#include "design/views/QuorvexMark.h"
#include "design/views/SecondaryButton.h"
#include "design/views/ToastBar.h"
#include "shell/core/QuickCaptureToastTimer.h"
#include "shell/views/CommandPaletteOverlay.h"
#include "shell/views/ContentView.h"
#include "shell/views/LaunchLoadingView.h"
#include "shell/views/MainInterface.h"
#include "shell/views/ShortcutHelpOverlay.h"
#include "shell/views/SpaceActivity.h"
#include "shell/views/SpaceColumns.h"
#include "update/AppUpdater.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <set>

namespace {

class RootViewTest : public RootStateTest
{
protected:
    // A root view shown offscreen for a state whose opening reports
    // `storedTotal` messages, with the launch finished.
    std::unique_ptr<ContentView> showReady(AppState &state, qint64 storedTotal = 5)
    {
        openWith(state, storedTotal);
        auto view = std::make_unique<ContentView>(state, updater);
        view->resize(1000, 700);
        view->show();
        EXPECT_TRUE(waitUntil([&] { return state.accountBootstrap().hasLaunched(); }));
        return view;
    }

    static NoteItem note(const QString &id)
    {
        NoteItem item;
        item.id = id;
        return item;
    }

    AppUpdater updater;
};

} // namespace

TEST_F(RootViewTest, TheLaunchViewShowsWhileOpeningRunsAndTheMainInterfaceAfterIt)
{
    auto state = makeRootState();
    openThroughGate(*state, 12);
    ContentView view(*state, updater);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(gate.awaitEntry());

    ASSERT_EQ(view.page(), ContentView::Page::launch);
    LaunchLoadingView *launch = view.launchView();
    ASSERT_NE(launch, nullptr);
    EXPECT_FALSE(launch->showsFailure());
    EXPECT_TRUE(launch->markTile()->mark()->isBusy());
    EXPECT_EQ(launch->detailLabel()->text(), QStringLiteral("Opening your mailbox…"));
    EXPECT_FALSE(launch->counterLabel()->isVisibleTo(launch));
    EXPECT_EQ(view.accountMenu(), nullptr);
    EXPECT_EQ(view.mainInterface(), nullptr);

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return view.page() == ContentView::Page::main; }));
    EXPECT_NE(view.mainInterface(), nullptr);
    EXPECT_EQ(view.launchView(), nullptr);
    EXPECT_TRUE(view.mainInterface()->isVisible());
}

TEST_F(RootViewTest, ALaunchFailureOffersRetryAndARestoreThatCannotRunTwice)
{
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("database disk image is malformed"));
    ContentView view(*state, updater);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return state->navigation().launchErrorMessage().has_value(); }));

    LaunchLoadingView *launch = view.launchView();
    ASSERT_NE(launch, nullptr);
    EXPECT_TRUE(launch->showsFailure());
    EXPECT_FALSE(launch->markTile()->mark()->isBusy());
    EXPECT_TRUE(launch->errorLabel()->text().contains(QStringLiteral("database disk image is malformed")));
    EXPECT_EQ(launch->errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(launch->tryAgainButton()->isVisible());
    ASSERT_NE(launch->restoreButton(), nullptr);
    EXPECT_TRUE(launch->restoreButton()->isVisible());
    EXPECT_EQ(launch->restoreButton()->toolTip(), LaunchLoadingView::restoreToolTip);
    // The account menu lies over the failed launch.
    EXPECT_NE(view.accountMenu(), nullptr);

    state->accountBootstrap().restoreLatestBackup =
        [this](AccountStore &, const std::optional<TeamCollaborationWorkspaceBinding> &) { gate.pass(); };
    QTest::mouseClick(launch->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(gate.awaitEntry());
    EXPECT_FALSE(launch->restoreButton()->isEnabled());
    EXPECT_FALSE(launch->tryAgainButton()->isEnabled());
    EXPECT_TRUE(launch->showsFailure());
    // A second press (even one that reaches the state) starts nothing.
    QTest::mouseClick(launch->restoreButton(), Qt::LeftButton);
    state->accountBootstrap().recoverLatestBackupAfterLaunchFailure();

    openWith(*state, 0);
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return view.page() == ContentView::Page::onboarding; }));
    EXPECT_EQ(gate.calls(), 1);
    // Onboarding always has the account menu.
    EXPECT_NE(view.accountMenu(), nullptr);
}

TEST_F(RootViewTest, TryAgainLaunchesAgain)
{
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("disk I/O error"));
    ContentView view(*state, updater);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return state->navigation().launchErrorMessage().has_value(); }));
    openWith(*state, 3);
    QTest::mouseClick(view.launchView()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view.page() == ContentView::Page::main; }));
}

TEST_F(RootViewTest, TheDemoAccountIsOfferedOnlyTryAgain)
{
    isDemo = true;
    auto state = makeRootState();
    failOpening(*state, QStringLiteral("broken"));
    ContentView view(*state, updater);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return state->navigation().launchErrorMessage().has_value(); }));
    EXPECT_TRUE(view.launchView()->tryAgainButton()->isVisible());
    EXPECT_EQ(view.launchView()->restoreButton(), nullptr);
}

TEST_F(RootViewTest, TheCounterShowsStoredMessagesWithoutGrouping)
{
    auto state = makeRootState();
    LaunchLoadingView launch(*state);
    state->accountConnection().status.set(ConnectionStatus::loading(QStringLiteral("Loading your mailbox…")));
    EXPECT_EQ(launch.detailLabel()->text(), QStringLiteral("Loading your mailbox…"));
    state->mailSyncStatus().storedTotal.set(12345);
    EXPECT_TRUE(launch.counterLabel()->isVisibleTo(&launch));
    EXPECT_EQ(launch.counterLabel()->text(), QStringLiteral("12345"));
    EXPECT_EQ(launch.detailLabel()->text(), QStringLiteral("Loading messages…"));
    state->navigation().launchErrorMessage.set(QStringLiteral("failed"));
    EXPECT_FALSE(launch.counterLabel()->isVisibleTo(&launch));
    EXPECT_TRUE(launch.showsFailure());
}

TEST_F(RootViewTest, SpacesAreBuiltWhenFirstSelectedAndKeepWhatWasTyped)
{
    auto state = makeRootState();
    state->navigation().mode.set(AppMode::today);
    auto view = showReady(*state);
    MainInterface *main = view->mainInterface();
    ASSERT_NE(main, nullptr);
    SpaceColumns *columns = main->spaceColumns();

    EXPECT_EQ(view->mountedSpaceIDs(), QSet<QString>{QStringLiteral("today")});
    EXPECT_NE(columns->layer(AppMode::today), nullptr);
    EXPECT_EQ(columns->layer(AppMode::mail), nullptr);

    state->navigation().mode.set(AppMode::mail);
    QWidget *mail = columns->layer(AppMode::mail);
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isVisible());
    EXPECT_FALSE(columns->layer(AppMode::today)->isVisible());
    EXPECT_FALSE(SpaceActivity::isActive(columns->layer(AppMode::today)));
    // Something the user typed in the mail space.
    auto *field = new QLineEdit(mail);
    field->show();
    QTest::keyClicks(field, QStringLiteral("half-written reply"));

    state->navigation().mode.set(AppMode::today);
    EXPECT_EQ(columns->layer(AppMode::mail), mail);
    EXPECT_FALSE(mail->isVisible());
    EXPECT_FALSE(SpaceActivity::isActive(field));

    // Settings hide the spaces; closing them brings back the same views.
    state->navigation().showSettings.set(true);
    EXPECT_TRUE(main->showsSettings());
    EXPECT_FALSE(columns->isVisible());
    state->navigation().showSettings.set(false);
    EXPECT_FALSE(main->showsSettings());

    state->navigation().mode.set(AppMode::mail);
    EXPECT_EQ(columns->layer(AppMode::mail), mail);
    EXPECT_TRUE(mail->isVisible());
    EXPECT_TRUE(SpaceActivity::isActive(field));
    EXPECT_EQ(field->text(), QStringLiteral("half-written reply"));
    EXPECT_EQ(view->mountedSpaceIDs(), (QSet<QString>{QStringLiteral("today"), QStringLiteral("mail")}));
}

TEST_F(RootViewTest, AddonSpacesFollowTheirAddonAndTheAddonsViewItsGeneration)
{
    auto state = makeRootState();
    state->addons().enabledAddonIDs.set({QStringLiteral("notepad")});
    state->navigation().mode.set(AppMode::notepad);
    auto view = showReady(*state);
    SpaceColumns *columns = view->mainInterface()->spaceColumns();
    ASSERT_NE(columns->layer(AppMode::notepad), nullptr);

    state->navigation().mode.set(AppMode::addons);
    auto *addons = qobject_cast<AddonsView *>(columns->layer(AppMode::addons));
    ASSERT_NE(addons, nullptr);
    EXPECT_TRUE(addons->isSpaceActive());

    state->addons().enabledAddonIDs.set({});
    EXPECT_EQ(columns->layer(AppMode::notepad), nullptr);
    EXPECT_TRUE(view->mountedSpaceIDs().contains(QStringLiteral("notepad")));
    state->addons().enabledAddonIDs.set({QStringLiteral("notepad")});
    ASSERT_NE(columns->layer(AppMode::notepad), nullptr);
    EXPECT_FALSE(columns->layer(AppMode::notepad)->isVisible());

    QPointer<QWidget> before = columns->layer(AppMode::addons);
    state->addons().addonProjectionGeneration.set(state->addons().addonProjectionGeneration() + 1);
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(columns->layer(AppMode::addons), nullptr);
}

TEST_F(RootViewTest, SelectingASpaceRefreshesItOncePerSelection)
{
    auto state = makeRootState();
    int reloads = 0;
    state->taskView().reloadTodos = [&reloads] {
        ++reloads;
        return QtFuture::makeReadyFuture();
    };
    state->navigation().mode.set(AppMode::today);
    auto view = showReady(*state);
    EXPECT_EQ(reloads, 0);
    state->navigation().mode.set(AppMode::focus);
    EXPECT_EQ(reloads, 1);
    state->navigation().mode.set(AppMode::focus);
    EXPECT_EQ(reloads, 1);
    state->navigation().mode.set(AppMode::mail);
    EXPECT_EQ(reloads, 1);
    state->navigation().mode.set(AppMode::today);
    EXPECT_EQ(reloads, 2);
}

TEST_F(RootViewTest, OnlyTheFirstOverlayByPriorityIsShownAndTheInterfaceIsDisabledMeanwhile)
{
    auto state = makeRootState();
    auto view = showReady(*state);
    MainInterface *main = view->mainInterface();
    NavigationState &navigation = state->navigation();

    navigation.showShortcutHelp.set(true);
    EXPECT_EQ(view->overlayKind(), RootOverlay::shortcutHelp);
    EXPECT_NE(qobject_cast<ShortcutHelpOverlay *>(view->overlay()), nullptr);
    EXPECT_FALSE(main->isEnabled());

    navigation.showCommandPalette.set(true);
    EXPECT_EQ(view->overlayKind(), RootOverlay::commandPalette);
    EXPECT_NE(qobject_cast<CommandPaletteOverlay *>(view->overlay()), nullptr);
    EXPECT_EQ(view->findChildren<ShortcutHelpOverlay *>().size(), 0);

    navigation.showCommandPalette.set(false);
    EXPECT_NE(qobject_cast<ShortcutHelpOverlay *>(view->overlay()), nullptr);
    EXPECT_EQ(view->findChildren<CommandPaletteOverlay *>().size(), 0);

    navigation.showShortcutHelp.set(false);
    EXPECT_EQ(view->overlay(), nullptr);
    EXPECT_TRUE(main->isEnabled());

    // Global search is not built: its request must not leave the window
    // disabled with nothing to close.
    navigation.showGlobalSearch.set(true);
    EXPECT_EQ(view->overlay(), nullptr);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(RootViewTest, ANewTextSizeOrThemeRebuildsTheInterfaceButKeepsTheVisitedSpaces)
{
    auto state = makeRootState();
    state->navigation().mode.set(AppMode::today);
    auto view = showReady(*state);
    state->navigation().mode.set(AppMode::mail);
    QPointer<MainInterface> first = view->mainInterface();
    EXPECT_EQ(view->mainInterfaceIdentity(), QStringLiteral("1.0-standard"));

    // Below the range: the same identity, the same interface.
    state->standardDefaults().setNumber(QStringLiteral("textSizeScale"), 0.8);
    EXPECT_EQ(view->mainInterface(), first.data());
    state->appearance().appearance.set(AppAppearance::dark);
    EXPECT_EQ(view->mainInterface(), first.data());

    state->standardDefaults().setNumber(QStringLiteral("textSizeScale"), 1.2);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(view->mainInterface(), nullptr);
    EXPECT_EQ(view->mainInterfaceIdentity(), QStringLiteral("1.2-standard"));
    SpaceColumns *columns = view->mainInterface()->spaceColumns();
    // Visited spaces come back at once.
    EXPECT_NE(columns->layer(AppMode::today), nullptr);
    EXPECT_NE(columns->layer(AppMode::mail), nullptr);
}

TEST_F(RootViewTest, TheCaptureToastGoesAwayFourSecondsAfterItsNote)
{
    auto state = makeRootState();
    auto view = showReady(*state);
    MainInterface *main = view->mainInterface();
    NavigationState &navigation = state->navigation();

    navigation.quickCaptureToast.set(note(QStringLiteral("n1")));
    ASSERT_NE(main->toast(), nullptr);
    EXPECT_EQ(main->toast()->text(), QStringLiteral("Added to today's notebook"));
    scheduler->advance(std::chrono::seconds(2));
    navigation.quickCaptureToast.set(note(QStringLiteral("n2")));
    scheduler->advance(std::chrono::seconds(2));
    // The first note's wait ran out but found the second note.
    ASSERT_TRUE(navigation.quickCaptureToast().has_value());
    EXPECT_EQ(navigation.quickCaptureToast()->id, QStringLiteral("n2"));
    scheduler->advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(navigation.quickCaptureToast().has_value());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(navigation.quickCaptureToast().has_value());
    EXPECT_EQ(main->toast(), nullptr);
}

TEST_F(RootViewTest, UndoOnTheToastClearsItAndDeletesTheNote)
{
    auto state = makeRootState();
    auto view = showReady(*state);
    MainInterface *main = view->mainInterface();
    QStringList deleted;
    main->toastTimer().deleteNote = [&deleted](const QString &id) { deleted.append(id); };
    state->navigation().quickCaptureToast.set(note(QStringLiteral("n7")));
    ASSERT_NE(main->toast(), nullptr);
    EXPECT_TRUE(main->toast()->undoButton()->isVisible());
    QTest::mouseClick(main->toast()->undoButton(), Qt::LeftButton);
    EXPECT_FALSE(state->navigation().quickCaptureToast().has_value());
    EXPECT_EQ(deleted, QStringList{QStringLiteral("n7")});
    scheduler->advance(std::chrono::seconds(5));
    EXPECT_EQ(deleted.size(), 1);
}

TEST_F(RootViewTest, TheHostingWindowIsRecordedAndDetachedWhenTheContentMoves)
{
    auto state = makeRootState();
    openWith(*state, 1);
    QWidget first;
    auto *view = new ContentView(*state, updater, &first);
    first.resize(800, 600);
    first.show();
    ASSERT_TRUE(waitUntil([&] { return view->contentHostingWindowNumber().has_value(); }));
    const int firstNumber = *view->contentHostingWindowNumber();
    EXPECT_TRUE(state->teamChatView().teamContentWindowNumbers.contains(firstNumber));
    EXPECT_EQ(view->titleBarInset(), 28);

    QWidget second;
    second.show();
    view->setParent(&second);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->contentHostingWindowNumber() != firstNumber; }));
    EXPECT_FALSE(state->teamChatView().teamContentWindowNumbers.contains(firstNumber));
    EXPECT_TRUE(state->teamChatView().teamContentWindowNumbers.contains(*view->contentHostingWindowNumber()));

    second.showFullScreen();
    ASSERT_TRUE(waitUntil([&] { return view->isFullScreen(); }));
    EXPECT_EQ(view->titleBarInset(), 0);
    // The same change of another window changes nothing.
    second.showNormal();
    ASSERT_TRUE(waitUntil([&] { return !view->isFullScreen(); }));
    first.showFullScreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isFullScreen());
    delete view;
}

TEST_F(RootViewTest, TheMainCompositionDrawsARealPicture)
{
    auto state = makeRootState();
    state->navigation().mode.set(AppMode::mail);
    auto view = showReady(*state);
    ASSERT_EQ(view->page(), ContentView::Page::main);
    QCoreApplication::processEvents();

    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString file = path(QStringLiteral("main-composition.png"));
    ASSERT_TRUE(image.save(file));
    EXPECT_TRUE(QFile::exists(file));

    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    // Not a blank fill: the empty state's symbol and text put many shades
    // on the background.
    EXPECT_GT(colours.size(), 8u);
}

TEST_F(RootViewTest, TheAddAccountSheetFollowsItsFlagAndDismissingItClearsTheFlag)
{
    auto state = makeRootState();
    auto view = showReady(*state);
    state->accountSession().showAddAccount.set(true);
    ASSERT_NE(view->addAccountSheet(), nullptr);
    EXPECT_TRUE(view->addAccountSheet()->isVisible());
    EXPECT_EQ(view->addAccountSheet()->findChildren<AddAccountView *>().size(), 1);

    view->addAccountSheet()->reject();
    EXPECT_FALSE(state->accountSession().showAddAccount());
    EXPECT_EQ(view->addAccountSheet(), nullptr);
}
