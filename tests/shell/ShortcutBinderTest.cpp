#include "shell/ShortcutBinder.h"

#include "state/AppState.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ShortcutBinderTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
        window = std::make_unique<QMainWindow>();
        // A plain focus widget: a text field would take Ctrl+K (delete to
        // the end of the line) for itself.
        field = new QWidget(window.get());
        field->setFocusPolicy(Qt::StrongFocus);
        window->setCentralWidget(field);
        binder = new ShortcutBinder(state->keyboardSettings(), window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<QMainWindow> window;
    QWidget *field = nullptr;
    ShortcutBinder *binder = nullptr;
};

TEST_F(ShortcutBinderTest, EveryActionCarriesItsDefaultShortcut)
{
    EXPECT_EQ(binder->action(BindableAction::commandPalette)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(binder->action(BindableAction::addToNotebook)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(binder->action(BindableAction::shortcutHelp)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
    EXPECT_EQ(binder->action(BindableAction::logWork)->text(), "Log what you're working on");
    EXPECT_EQ(window->actions().size(), allBindableActions().size());
}

TEST_F(ShortcutBinderTest, AReboundShortcutActsAndTheOldOneNoLonger)
{
    QSignalSpy palette(binder->action(BindableAction::commandPalette), &QAction::triggered);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(palette.count(), 1);

    ASSERT_EQ(state->keyboardSettings().setBinding({"p", KeyBinding::kControl | KeyBinding::kCommand},
                                                   BindableAction::commandPalette),
              std::nullopt);
    EXPECT_EQ(binder->action(BindableAction::commandPalette)->shortcut(), QKeySequence(Qt::META | Qt::CTRL | Qt::Key_P));
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(palette.count(), 1) << "the old keys are free";
    QTest::keyClick(field, Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(palette.count(), 2);

    state->keyboardSettings().resetBinding(BindableAction::commandPalette);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(palette.count(), 3);
}

TEST_F(ShortcutBinderTest, AKeylessBindingLeavesTheMenuOnTheDefault)
{
    state->keyboardSettings().keyBindings.set({{"syncNow", KeyBinding{"", KeyBinding::kCommand}}});
    EXPECT_EQ(binder->action(BindableAction::syncNow)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

} // namespace
