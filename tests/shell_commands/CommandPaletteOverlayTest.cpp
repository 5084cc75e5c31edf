#include "shell/views/CommandPaletteOverlay.h"

#include "shell/core/CommandPaletteRecents.h"

#include "CommandsFixture.h"
#include "QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The palette over a window, shown and removed by its flag as the root view
// does it.
class CommandPaletteOverlayTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        installRecordingOperations();
        state = makeState();
        makeReady(*state);
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        state->navigation().showCommandPalette.onChanged(window.get(), [this] {
            if (!state->navigation().showCommandPalette.get() && palette)
                palette->deleteLater();
        });
        open();
    }

    void open()
    {
        state->navigation().showCommandPalette.set(true);
        palette = new CommandPaletteOverlay(*state, window.get());
        palette->show();
    }

    QLineEdit *field() const { return palette->field(); }

    QStringList shownIDs() const
    {
        QStringList ids;
        for (const PaletteEntry &entry : palette->results())
            ids.append(entry.id);
        return ids;
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    QPointer<CommandPaletteOverlay> palette;
};

TEST_F(CommandPaletteOverlayTest, CoversTheWindowAndOpensWithTheFieldFocused)
{
    EXPECT_EQ(palette->geometry(), window->rect());
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Type a command\u2026 (Ctrl+F searches content)"));
    EXPECT_EQ(palette->highlighted(), 0);
    window->resize(1000, 700);
    EXPECT_EQ(palette->geometry(), window->rect()) << "follows the window's size";
}

TEST_F(CommandPaletteOverlayTest, TypingArrowsAndReturnRunTheChosenEntryAndClose)
{
    state->navigation().mode.set(AppMode::today);
    QTest::keyClicks(field(), QStringLiteral("mail"));
    ASSERT_EQ(shownIDs(), (QStringList{"mode-mail", "new-mail", "search", "handoff-search"}));
    EXPECT_EQ(palette->highlighted(), 0);

    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(palette->highlighted(), 1);
    QTest::keyClick(field(), Qt::Key_Return);

    EXPECT_FALSE(state->navigation().showCommandPalette.get());
    EXPECT_EQ(state->navigation().mode.get(), AppMode::mail);
    EXPECT_TRUE(state->mailView().newMessageComposeRequest.get().has_value());
    EXPECT_EQ(CommandPaletteRecents::read(state->accountDefaults()), QStringList{"new-mail"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(palette.isNull()) << "removed by its flag";
}

TEST_F(CommandPaletteOverlayTest, TheHighlightStopsAtBothEndsAndTypingReturnsItToTheTop)
{
    QTest::keyClicks(field(), QStringLiteral("sync"));
    ASSERT_EQ(shownIDs(), (QStringList{"sync", "handoff-search"}));
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(palette->highlighted(), 0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(palette->highlighted(), 1);
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(palette->highlighted(), 0);
}

TEST_F(CommandPaletteOverlayTest, ReturnOnTheHandoffRowSeedsTheSearchAsTyped)
{
    QTest::keyClicks(field(), QStringLiteral("  Xyz "));
    ASSERT_EQ(shownIDs(), QStringList{"handoff-search"});
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(state->navigation().showGlobalSearch.get());
    EXPECT_EQ(state->navigation().globalSearchSeed.get(), QStringLiteral("Xyz"));
    EXPECT_FALSE(state->navigation().showCommandPalette.get());
    EXPECT_EQ(CommandPaletteRecents::read(state->accountDefaults()), QStringList());
}

TEST_F(CommandPaletteOverlayTest, EscapeAndAClickBesideThePanelCloseWithoutRunningAnything)
{
    QTest::keyClicks(field(), QStringLiteral("sync"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(state->navigation().showCommandPalette.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(palette.isNull());

    open();
    QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, QPoint(10, window->height() - 10));
    EXPECT_FALSE(state->navigation().showCommandPalette.get());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(CommandPaletteRecents::read(state->accountDefaults()), QStringList());
}

TEST_F(CommandPaletteOverlayTest, AVanishedRowLeavesNoHighlightUntilAnArrowComesBack)
{
    Email email;
    email.id = QStringLiteral("m1");
    email.subject = QStringLiteral("Budget");
    state->mailView().emails.set({email});
    canMakeTask = true;
    state->mailView().selectedEmailID.set(QStringLiteral("m1"));

    QTest::keyClicks(field(), QStringLiteral("task"));
    ASSERT_EQ(shownIDs(), (QStringList{"mode-focus", "new-task", "make-task", "search", "handoff-search"}));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(field(), Qt::Key_Down);
    ASSERT_EQ(palette->highlighted(), 4);

    canMakeTask = false;
    state->mailView().selectedEmailID.set(std::nullopt);
    ASSERT_EQ(shownIDs().size(), 4);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(state->navigation().showCommandPalette.get()) << "nothing to run";
    EXPECT_FALSE(state->navigation().showGlobalSearch.get());

    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(palette->highlighted(), 3) << "onto the last row";
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(state->navigation().showGlobalSearch.get());
}

TEST_F(CommandPaletteOverlayTest, WithoutTheirViewsSearchNotebookAndNewMailAreNotOffered)
{
    state->navigation().showCommandPalette.set(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellCommands::pendingOperations() = {};
    state->addons().enabledAddonIDs.set({QStringLiteral("notepad")});
    open();
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Type a command\u2026"));

    QTest::keyClicks(field(), QStringLiteral("mail"));
    EXPECT_EQ(shownIDs(), QStringList{"mode-mail"}) << "no hand-off row either";
    field()->clear();
    QTest::keyClicks(field(), QStringLiteral("notebook"));
    EXPECT_EQ(shownIDs(), QStringList());
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(state->navigation().showCommandPalette.get()) << "nothing to run";
    EXPECT_FALSE(state->navigation().showGlobalSearch.get());
    EXPECT_FALSE(state->navigation().showNotebookCapture.get());
}

} // namespace

namespace {

TEST_F(CommandPaletteOverlayTest, AClickOnARowRunsIt)
{
    QTest::keyClicks(field(), QStringLiteral("sync"));
    auto *row = palette->findChild<QAbstractButton *>(QStringLiteral("sync"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"syncNow"});
    EXPECT_FALSE(state->navigation().showCommandPalette.get());
    EXPECT_EQ(CommandPaletteRecents::read(state->accountDefaults()), QStringList{"sync"});
}

} // namespace
