#include "state/AppState.h"

#include "shell/StoredBindings.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kShift = KeyBinding::kShift;
constexpr qint64 kControl = KeyBinding::kControl;
constexpr qint64 kOption = KeyBinding::kOption;
constexpr qint64 kCommand = KeyBinding::kCommand;

class ShortcutBindingsTest : public StateSuitesTest
{
protected:
    // The state is built on first use, so that a test can first write the
    // settings file it starts from.
    KeyboardSettingsState &keyboard()
    {
        if (!state)
            state = makeState();
        return state->keyboardSettings();
    }

    QJsonObject storedBindings()
    {
        const std::optional<QByteArray> bytes = standardSuite().data("keyBindings");
        return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
    }

    std::unique_ptr<AppState> state;
};

TEST(KeyBindingDisplay, WritesModifiersInMenuOrderAndNamesSpaceAndTab)
{
    const std::pair<KeyBinding, const char *> cases[] = {
        {{"k", kCommand}, "Ctrl+K"},
        {{"n", kCommand | kShift}, "Ctrl+Shift+N"},
        {{"s", kControl | kCommand}, "Meta+Ctrl+S"},
        {{"l", kShift | kOption | kControl | kCommand}, "Meta+Ctrl+Alt+Shift+L"},
        {{" ", kControl}, "Meta+Space"},
        {{"\t", kCommand}, "Ctrl+Tab"},
        {{"[", kCommand}, "Ctrl+["},
        {{"", kCommand | kShift}, "Ctrl+Shift"},
    };
    for (const auto &[binding, display] : cases)
        EXPECT_EQ(binding.display(), QString::fromUtf8(display));
}

TEST_F(ShortcutBindingsTest, WithoutOverridesEveryActionHasItsDefault)
{
    EXPECT_EQ(keyboard().binding(BindableAction::logWork), (KeyBinding{"l", kCommand}));
    EXPECT_EQ(keyboard().binding(BindableAction::logWork).display(), "Ctrl+L");
    EXPECT_EQ(keyboard().shortcut(BindableAction::addToNotebook).keyCombination(),
              QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_N));
    EXPECT_EQ(keyboard().shortcut(BindableAction::nextEmail).keyCombination(),
              QKeyCombination(Qt::ControlModifier, Qt::Key_BracketRight));

    QStringList ids;
    for (const BindableAction action : allBindableActions()) {
        ids.append(toRaw(action));
        EXPECT_EQ(fromRaw<BindableAction>(toRaw(action)), action);
    }
    EXPECT_EQ(ids, QStringList({"commandPalette", "searchEverything", "addToNotebook", "logWork", "makeTaskFromEmail",
                                "syncNow", "toggleAssistant", "previousEmail", "nextEmail", "shortcutHelp"}));
    EXPECT_EQ(fromRaw<BindableAction>("CommandPalette"), std::nullopt);
}

TEST_F(ShortcutBindingsTest, AnEmptyKeyShowsItsModifiersAndTheMenuFallsBackToTheDefault)
{
    keyboard().keyBindings.set({{"syncNow", KeyBinding{"", kCommand | kShift}}});
    EXPECT_EQ(keyboard().binding(BindableAction::syncNow).display(), "Ctrl+Shift");
    EXPECT_EQ(keyboard().shortcut(BindableAction::syncNow), (KeyBinding{"r", kCommand}));
}

TEST_F(ShortcutBindingsTest, RefusedBindingsChangeNothing)
{
    const struct
    {
        KeyBinding binding;
        BindableAction action;
        const char *message;
    } cases[] = {
        {{"k", kOption | kShift}, BindableAction::commandPalette,
         "Use Ctrl or Meta so the shortcut doesn't collide with typing."},
        {{"a", kCommand}, BindableAction::syncNow, "Ctrl+A is reserved by the app or the desktop."},
        {{"s", kControl | kCommand}, BindableAction::logWork, "Meta+Ctrl+S is reserved by the app or the desktop."},
        {{"4", kCommand}, BindableAction::nextEmail, "Ctrl+4 is reserved by the app or the desktop."},
        {{"i", kCommand | kOption}, BindableAction::nextEmail, "Ctrl+Alt+I is reserved by the app or the desktop."},
        {{"f", kCommand}, BindableAction::syncNow, "Ctrl+F is already used by \u201CSearch everything\u201D."},
        {{"l", kControl | kOption}, BindableAction::syncNow, "Meta+Alt+L is already used by Log quick capture."},
        {{"a", kControl | kOption}, BindableAction::syncNow, "Meta+Alt+A is already used by Ask quick capture."},
    };
    for (const auto &testCase : cases) {
        state = makeState();
        EXPECT_EQ(keyboard().setBinding(testCase.binding, testCase.action), QString::fromUtf8(testCase.message));
        EXPECT_TRUE(keyboard().keyBindings.get().isEmpty()) << testCase.message;
        EXPECT_FALSE(standardSuite().contains("keyBindings")) << testCase.message;
    }
}

TEST_F(ShortcutBindingsTest, TheCaptureKeysCountWhenSwitchedOffAndAsTheyWereLoaded)
{
    keyboard().globalCaptureEnabled.set(false);
    EXPECT_EQ(keyboard().setBinding({"l", kControl | kOption}, BindableAction::logWork),
              QStringLiteral("Meta+Alt+L is already used by Log quick capture."));

    // Log stored on the default Ask keys: Ask was moved at load, and the
    // moved keys are Ask's even though nothing is stored for Ask.
    keyboard().globalCaptureBinding.set(GlobalCaptureBinding{0, 0x1800, "Meta+Alt+A"});
    state = makeState();
    EXPECT_EQ(keyboard().setBinding({"a", kControl | kOption | kShift}, BindableAction::syncNow),
              QStringLiteral("Meta+Alt+Shift+A is already used by Ask quick capture."));
    EXPECT_EQ(keyboard().setBinding({"a", kControl | kOption}, BindableAction::syncNow),
              QStringLiteral("Meta+Alt+A is already used by Log quick capture."));
}

TEST_F(ShortcutBindingsTest, AnAcceptedBindingIsStoredAndNotified)
{
    QSignalSpy changed(keyboard().keyBindings.notifier(), &PropertyNotifier::changed);
    EXPECT_EQ(keyboard().setBinding({"p", kControl | kCommand}, BindableAction::commandPalette), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(storedBindings(), (QJsonObject{{"commandPalette", QJsonObject{{"key", "p"}, {"modifiers", 20}}}}));
    EXPECT_EQ(keyboard().binding(BindableAction::commandPalette).display(), "Meta+Ctrl+P");

    // The old keys are free again, and a binding equal to the action's own
    // passes and is stored explicitly.
    EXPECT_EQ(keyboard().setBinding({"k", kCommand}, BindableAction::syncNow), std::nullopt);
    EXPECT_EQ(keyboard().setBinding({"f", kCommand}, BindableAction::searchEverything), std::nullopt);
    EXPECT_EQ(storedBindings().value("searchEverything").toObject(), (QJsonObject{{"key", "f"}, {"modifiers", 16}}));
    EXPECT_EQ(keyboard().setBinding({"k", kCommand}, BindableAction::commandPalette),
              QStringLiteral("Ctrl+K is already used by \u201CSync now\u201D."));
}

TEST_F(ShortcutBindingsTest, ResettingTheOnlyOverrideRemovesTheStoredEntry)
{
    ASSERT_EQ(keyboard().setBinding({"p", kControl | kCommand}, BindableAction::commandPalette), std::nullopt);
    keyboard().resetBinding(BindableAction::commandPalette);
    EXPECT_FALSE(standardSuite().contains("keyBindings"));
    EXPECT_EQ(keyboard().binding(BindableAction::commandPalette), (KeyBinding{"k", kCommand}));
}

TEST_F(ShortcutBindingsTest, ResettingAnAbsentEntryStillStoresTheBindings)
{
    // Unreadable data loads as no overrides and stays until the next write.
    writeSuiteFile("standard.json", "{\"keyBindings\": {\"$data\": \"" + QByteArray("not json").toBase64() + "\"}}");
    ASSERT_TRUE(keyboard().keyBindings.get().isEmpty());
    ASSERT_TRUE(standardSuite().contains("keyBindings"));
    keyboard().resetBinding(BindableAction::syncNow);
    EXPECT_FALSE(standardSuite().contains("keyBindings"));
}

TEST_F(ShortcutBindingsTest, AnUnknownActionSurvivesRebindingAnother)
{
    writeSuiteFile("standard.json",
                   "{\"keyBindings\": {\"$data\": \""
                       + QByteArray(R"({"noSuchAction": {"key": "x", "modifiers": 24}})").toBase64() + "\"}}");
    ASSERT_EQ(keyboard().setBinding({"j", kCommand}, BindableAction::nextEmail), std::nullopt);
    EXPECT_EQ(storedBindings().value("noSuchAction").toObject(), (QJsonObject{{"key", "x"}, {"modifiers", 24}}));
    EXPECT_EQ(storedBindings().value("nextEmail").toObject(), (QJsonObject{{"key", "j"}, {"modifiers", 16}}));
}

} // namespace
