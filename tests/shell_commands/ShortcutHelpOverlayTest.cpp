#include "shell/views/ShortcutHelpOverlay.h"

#include "design/views/SectionHeader.h"
#include "design/views/ThemeToggle.h"
#include "shell/views/ShortcutChip.h"

#include "CommandsFixture.h"
#include "QtPrinters.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ShortcutHelpOverlayKind = GlobalHotKeys::Kind;

// A desktop that grants every hot key.
class GrantingHotKeys : public GlobalHotKeys
{
public:
    bool install(ShortcutHelpOverlayKind, quint32, quint32, std::function<void()>) override { return true; }
    void unregister(ShortcutHelpOverlayKind) override {}
    void unregisterAll() override {}
};

class ShortcutHelpOverlayTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        state = makeState();
        state->keyboardSettings().setGlobalHotKeys(std::make_shared<GrantingHotKeys>());
        state->keyboardSettings().applyGlobalCaptureHotKeys();
        window = std::make_unique<QWidget>();
        window->resize(900, 760);
        // A window shortcut that must not act while its keys are recorded.
        palette = new QAction(window.get());
        palette->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window->addAction(palette);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        state->navigation().showShortcutHelp.onChanged(window.get(), [this] {
            if (!state->navigation().showShortcutHelp.get() && overlay)
                overlay->deleteLater();
        });
        state->navigation().showShortcutHelp.set(true);
        overlay = new ShortcutHelpOverlay(*state, window.get());
        overlay->show();
    }

    ShortcutChip *chip(const ShortcutHelpOverlay::RecordingTarget &target) const { return overlay->chip(target); }

    void record(const ShortcutHelpOverlay::RecordingTarget &target)
    {
        ShortcutChip *button = chip(target);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(overlay->recording(), std::optional(target));
        ASSERT_EQ(chip(target)->shownText(), QStringLiteral("press keys\u2026"));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : overlay.data(), key, modifiers);
    }

    QString footerText() const
    {
        auto *label = overlay->findChild<QLabel *>(QStringLiteral("bindingError"));
        return label && label->isVisibleTo(overlay) ? label->text() : QString();
    }

    bool footerShown() const
    {
        return overlay->findChild<QLabel *>(QStringLiteral("bindingError"))->parentWidget()->isVisibleTo(overlay);
    }

    int commandRows() const
    {
        int rows = 0;
        for (const BindableAction action : allBindableActions())
            rows += chip(action) ? 1 : 0;
        return rows;
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    QAction *palette = nullptr;
    QPointer<ShortcutHelpOverlay> overlay;
};

TEST_F(ShortcutHelpOverlayTest, RowsAndGroupsFollowTheAddons)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(commandRows(), 8);
    EXPECT_EQ(chip(ShortcutHelpOverlayKind::log), nullptr);
    EXPECT_NE(chip(ShortcutHelpOverlayKind::ask), nullptr);
    EXPECT_EQ(overlay->findChild<QWidget *>(QStringLiteral("fixed-Notepad")), nullptr);

    record(BindableAction::syncNow);
    enableAddons(*state, {QStringLiteral("notepad"), QStringLiteral("work-time")});
    EXPECT_EQ(overlay->recording(), std::nullopt) << "switching the notepad ends the recording";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(commandRows(), 10);
    EXPECT_NE(chip(ShortcutHelpOverlayKind::log), nullptr);
    EXPECT_NE(overlay->findChild<QWidget *>(QStringLiteral("fixed-Notepad")), nullptr);
    QWidget *workTime = overlay->findChild<QWidget *>(QStringLiteral("fixed-Work Time"));
    ASSERT_NE(workTime, nullptr);
    auto *sections = workTime->parentWidget()->layout();
    EXPECT_EQ(sections->indexOf(workTime), sections->count() - 2) << "last, before the closing stretch";
}

TEST_F(ShortcutHelpOverlayTest, EscapeEndsARecordingFirstAndClosesTheSheetSecond)
{
    record(BindableAction::searchEverything);
    press(Qt::Key_Escape);
    EXPECT_EQ(overlay->recording(), std::nullopt);
    EXPECT_TRUE(state->navigation().showShortcutHelp.get());
    EXPECT_EQ(chip(BindableAction::searchEverything)->shownText(), QStringLiteral("Ctrl+F"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(state->navigation().showShortcutHelp.get());
}

TEST_F(ShortcutHelpOverlayTest, RecordedCommandKeysAreRefusedOrAcceptedAsTheSettingsDecide)
{
    QSignalSpy paletteRuns(palette, &QAction::triggered);
    struct Case
    {
        const char *name;
        BindableAction target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString message;
        QString shown; // the chip afterwards
    };
    const Case cases[] = {
        {"taken by another command", BindableAction::searchEverything, Qt::Key_K, Qt::ControlModifier,
         QStringLiteral("Ctrl+K is already used by \u201CCommand palette\u201D."), QStringLiteral("Ctrl+F")},
        {"no Ctrl or Meta", BindableAction::syncNow, Qt::Key_G, Qt::NoModifier,
         QStringLiteral("Use Ctrl or Meta so the shortcut doesn't collide with typing."), QStringLiteral("Ctrl+R")},
        {"reserved", BindableAction::syncNow, Qt::Key_Q, Qt::ControlModifier,
         QStringLiteral("Ctrl+Q is reserved by the app or the desktop."), QStringLiteral("Ctrl+R")},
        {"taken by a capture key", BindableAction::syncNow, Qt::Key_A, Qt::MetaModifier | Qt::AltModifier,
         QStringLiteral("Meta+Alt+A is already used by Ask quick capture."), QStringLiteral("Ctrl+R")},
        {"a free combination", BindableAction::syncNow, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, QString(),
         QStringLiteral("Ctrl+Shift+G")},
    };
    for (const Case &c : cases) {
        record(c.target);
        press(c.key, c.modifiers);
        EXPECT_EQ(overlay->recording(), std::nullopt) << c.name;
        EXPECT_EQ(footerText(), c.message) << c.name;
        EXPECT_EQ(chip(c.target)->shownText(), c.shown) << c.name;
    }
    EXPECT_EQ(paletteRuns.count(), 0) << "keys being recorded run no shortcut";
    EXPECT_EQ(state->keyboardSettings().keyBindings.get().value(QStringLiteral("syncNow")),
              (KeyBinding{QStringLiteral("g"), KeyBinding::kCommand | KeyBinding::kShift}));
    EXPECT_TRUE(chip(BindableAction::syncNow)->isEmphasized());
    EXPECT_NE(overlay->findChild<QToolButton *>(QStringLiteral("reset-syncNow")), nullptr);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(paletteRuns.count(), 1) << "the same keys act once nothing records";
}

TEST_F(ShortcutHelpOverlayTest, TabOrReturnEndACommandRecordingSilentlyButRefuseACaptureKey)
{
    record(BindableAction::nextEmail);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(overlay->recording(), std::nullopt);
    EXPECT_EQ(footerText(), QString());
    EXPECT_TRUE(state->keyboardSettings().keyBindings.get().isEmpty());

    record(ShortcutHelpOverlayKind::ask);
    press(Qt::Key_Return, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(footerText(), QStringLiteral("Press a character key with the modifiers."));
    EXPECT_EQ(state->keyboardSettings().globalAskCaptureBinding.get(), std::nullopt);
}

TEST_F(ShortcutHelpOverlayTest, CaptureKeysNeedTwoModifiersAndTakeTheSpaceBar)
{
    enableAddons(*state, {QStringLiteral("notepad")});
    record(ShortcutHelpOverlayKind::log);
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(footerText(), QStringLiteral("System-wide shortcuts need at least two modifier keys (for example "
                                           "Meta+Alt). Use Settings \u2192 Shortcuts for Ctrl+L / Ctrl+A."));
    EXPECT_EQ(state->keyboardSettings().globalCaptureBinding.get(), std::nullopt);

    record(ShortcutHelpOverlayKind::ask);
    press(Qt::Key_Space, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(footerText(), QString());
    const std::optional<GlobalCaptureBinding> stored = state->keyboardSettings().globalAskCaptureBinding.get();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->display, QStringLiteral("Meta+Alt+Space"));
    EXPECT_EQ(stored->keyCode, 49u);
    EXPECT_EQ(stored->carbonModifiers, GlobalCaptureBinding::kControl | GlobalCaptureBinding::kOption);
    EXPECT_EQ(chip(ShortcutHelpOverlayKind::ask)->shownText(), QStringLiteral("Meta+Alt+Space"));

    record(ShortcutHelpOverlayKind::ask);
    press(Qt::Key_Backspace);
    EXPECT_EQ(state->keyboardSettings().globalAskCaptureBinding.get(), std::nullopt) << "Delete restores the default";
    EXPECT_EQ(chip(ShortcutHelpOverlayKind::ask)->shownText(), QStringLiteral("Meta+Alt+A"));
}

TEST_F(ShortcutHelpOverlayTest, ItsOwnDefaultIsStoredAsCustomAndDeleteRestoresIt)
{
    enableAddons(*state, {QStringLiteral("notepad")});
    EXPECT_FALSE(footerShown()) << "no message, no custom binding";

    record(BindableAction::addToNotebook);
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state->keyboardSettings().keyBindings.get().value(QStringLiteral("addToNotebook")),
              (KeyBinding{QStringLiteral("n"), KeyBinding::kCommand | KeyBinding::kShift}));
    EXPECT_EQ(chip(BindableAction::addToNotebook)->shownText(), QStringLiteral("Ctrl+Shift+N"));
    EXPECT_TRUE(chip(BindableAction::addToNotebook)->isEmphasized());
    EXPECT_TRUE(footerShown()) << "Reset All to Defaults is offered";

    record(BindableAction::addToNotebook);
    press(Qt::Key_Delete);
    EXPECT_TRUE(state->keyboardSettings().keyBindings.get().isEmpty());
    EXPECT_FALSE(chip(BindableAction::addToNotebook)->isEmphasized());
    EXPECT_EQ(overlay->findChild<QToolButton *>(QStringLiteral("reset-addToNotebook")), nullptr);
    EXPECT_FALSE(footerShown());
}

TEST_F(ShortcutHelpOverlayTest, ResetAllRemovesCommandBindingsButKeepsCaptureKeys)
{
    ASSERT_EQ(state->keyboardSettings().setBinding({QStringLiteral("g"), KeyBinding::kCommand}, BindableAction::syncNow),
              std::nullopt);
    const GlobalCaptureBinding ask{0, GlobalCaptureBinding::kControl | GlobalCaptureBinding::kShift,
                                   QStringLiteral("Meta+Shift+A")};
    ASSERT_EQ(state->keyboardSettings().commitGlobalCaptureBinding(ask, ShortcutHelpOverlayKind::ask), std::nullopt);
    record(BindableAction::syncNow);
    auto *resetAll = overlay->findChild<QPushButton *>(QStringLiteral("resetAllBindings"));
    ASSERT_TRUE(resetAll->isVisibleTo(overlay));
    QTest::mouseClick(resetAll, Qt::LeftButton);
    EXPECT_EQ(overlay->recording(), std::nullopt);
    EXPECT_TRUE(state->keyboardSettings().keyBindings.get().isEmpty());
    EXPECT_EQ(state->keyboardSettings().globalAskCaptureBinding.get(), ask);
    EXPECT_FALSE(footerShown());
}

TEST_F(ShortcutHelpOverlayTest, WithCaptureOffTheCaptureChipsAreDisabledAndARecordingEnds)
{
    record(ShortcutHelpOverlayKind::ask);
    overlay->findChild<ThemeToggle *>(QStringLiteral("globalCaptureToggle"))->click();
    EXPECT_FALSE(state->keyboardSettings().globalCaptureEnabled.get());
    EXPECT_EQ(overlay->recording(), std::nullopt);
    EXPECT_FALSE(chip(ShortcutHelpOverlayKind::ask)->isEnabled());
    QTest::mouseClick(chip(ShortcutHelpOverlayKind::ask), Qt::LeftButton);
    EXPECT_EQ(overlay->recording(), std::nullopt);
    EXPECT_TRUE(chip(BindableAction::syncNow)->isEnabled());
}

TEST_F(ShortcutHelpOverlayTest, TheBackdropAndTheCloseButtonClose)
{
    QTest::mouseClick(overlay->findChild<QToolButton *>(QStringLiteral("closeShortcutHelp")), Qt::LeftButton);
    EXPECT_FALSE(state->navigation().showShortcutHelp.get());

    state->navigation().showShortcutHelp.set(true);
    auto *second = new ShortcutHelpOverlay(*state, window.get());
    second->show();
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(state->navigation().showShortcutHelp.get());
    delete second;
}

} // namespace
