#include "state/AppState.h"

#include "addons/NotepadAddonLifecycle.h"
#include "shell/StoredBindings.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using KeyboardSettingsStateKind = GlobalHotKeys::Kind;

// Records what the state asks of the hot-key registry; refuses the kinds it
// is told to.
class RecordingHotKeys final : public GlobalHotKeys
{
public:
    struct Registration
    {
        quint32 keyCode;
        quint32 modifiers;
        std::function<void()> onPress;
    };

    bool install(KeyboardSettingsStateKind kind, quint32 keyCode, quint32 modifiers, std::function<void()> onPress) override
    {
        ++installCount;
        registered.remove(kind);
        if (refused.contains(kind))
            return false;
        registered.insert(kind, Registration{keyCode, modifiers, std::move(onPress)});
        return true;
    }
    void unregister(KeyboardSettingsStateKind kind) override { registered.remove(kind); }
    void unregisterAll() override
    {
        ++unregisterAllCount;
        registered.clear();
    }

    QMap<KeyboardSettingsStateKind, Registration> registered;
    QSet<KeyboardSettingsStateKind> refused;
    int installCount = 0;
    int unregisterAllCount = 0;
};

const GlobalCaptureBinding kControlOptionK{40, GlobalCaptureBinding::kControl | GlobalCaptureBinding::kOption,
                                           QStringLiteral("Meta+Alt+K")};

class KeyboardSettingsStateTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
        keyboard().setGlobalHotKeys(hotKeys);
    }

    KeyboardSettingsState &keyboard() { return state->keyboardSettings(); }
    void enableNotepad() { state->addons().enabledAddonIDs.set({QStringLiteral("notepad")}); }

    std::shared_ptr<RecordingHotKeys> hotKeys = std::make_shared<RecordingHotKeys>();
    std::unique_ptr<AppState> state;
};

TEST_F(KeyboardSettingsStateTest, FreshSettingsRegisterTheBuiltInCombinations)
{
    EXPECT_TRUE(keyboard().keyBindings.get().isEmpty());
    EXPECT_TRUE(keyboard().globalCaptureEnabled.get());
    EXPECT_EQ(keyboard().globalCaptureBinding.get(), std::nullopt);
    EXPECT_EQ(keyboard().globalAskCaptureBinding.get(), std::nullopt);
    EXPECT_EQ(hotKeys->installCount, 0) << "building the state registers nothing";

    enableNotepad();
    keyboard().applyGlobalCaptureHotKeys();
    ASSERT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::log));
    ASSERT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::ask));
    EXPECT_EQ(hotKeys->registered[KeyboardSettingsStateKind::log].keyCode, 37u);
    EXPECT_EQ(hotKeys->registered[KeyboardSettingsStateKind::ask].keyCode, 0u);
    EXPECT_EQ(hotKeys->registered[KeyboardSettingsStateKind::ask].modifiers, 0x1800u);
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get());
    EXPECT_TRUE(keyboard().globalAskCaptureAvailable.get());
}

TEST_F(KeyboardSettingsStateTest, LogIsWantedOnlyWithTheNotepadAddon)
{
    keyboard().applyGlobalCaptureHotKeys();
    EXPECT_FALSE(hotKeys->registered.contains(KeyboardSettingsStateKind::log));
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get());
    EXPECT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::ask));
}

TEST_F(KeyboardSettingsStateTest, RefusedAndDuplicateKeysAreReportedUnavailable)
{
    enableNotepad();
    hotKeys->refused.insert(KeyboardSettingsStateKind::log);
    keyboard().applyGlobalCaptureHotKeys();
    EXPECT_FALSE(keyboard().globalCaptureAvailable.get());
    EXPECT_TRUE(keyboard().globalAskCaptureAvailable.get());

    // Ask equal to Log: Log goes first, Ask is left out.
    hotKeys->refused.clear();
    keyboard().isUpdatingGlobalCaptureBindings = true;
    keyboard().globalCaptureBinding.set(kControlOptionK);
    keyboard().globalAskCaptureBinding.set(kControlOptionK);
    keyboard().isUpdatingGlobalCaptureBindings = false;
    keyboard().applyGlobalCaptureHotKeys();
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get());
    EXPECT_FALSE(keyboard().globalAskCaptureAvailable.get());
    EXPECT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::log));
    EXPECT_FALSE(hotKeys->registered.contains(KeyboardSettingsStateKind::ask));
}

TEST_F(KeyboardSettingsStateTest, TheSwitchReappliesTheKeysUnlessBindingsAreBeingUpdated)
{
    enableNotepad();
    hotKeys->refused.insert(KeyboardSettingsStateKind::ask);
    keyboard().applyGlobalCaptureHotKeys();
    ASSERT_FALSE(keyboard().globalAskCaptureAvailable.get());

    keyboard().globalCaptureEnabled.set(false);
    EXPECT_EQ(standardSuite().boolean("globalCaptureEnabled"), false);
    EXPECT_EQ(hotKeys->unregisterAllCount, 1);
    EXPECT_TRUE(hotKeys->registered.isEmpty());
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get());
    EXPECT_TRUE(keyboard().globalAskCaptureAvailable.get()) << "switched off counts as available";

    const int installsBefore = hotKeys->installCount;
    keyboard().globalCaptureEnabled.set(true);
    EXPECT_EQ(hotKeys->installCount, installsBefore + 2);

    keyboard().isUpdatingGlobalCaptureBindings = true;
    keyboard().globalCaptureEnabled.set(false);
    keyboard().globalCaptureEnabled.set(true);
    keyboard().globalCaptureBinding.set(kControlOptionK);
    keyboard().isUpdatingGlobalCaptureBindings = false;
    EXPECT_EQ(hotKeys->installCount, installsBefore + 2) << "only stored while the flag is set";
    EXPECT_EQ(hotKeys->unregisterAllCount, 1);
    EXPECT_EQ(standardSuite().boolean("globalCaptureEnabled"), true);
}

TEST_F(KeyboardSettingsStateTest, BindingsAreStoredAsJsonDataAndAbsentRemovesTheKey)
{
    enableNotepad();
    keyboard().globalAskCaptureBinding.set(kControlOptionK);
    const std::optional<QByteArray> stored = standardSuite().data("globalAskCaptureBinding");
    ASSERT_TRUE(stored);
    EXPECT_EQ(QJsonDocument::fromJson(*stored).object(),
              (QJsonObject{{"keyCode", 40}, {"carbonModifiers", 0x1800}, {"display", "Meta+Alt+K"}}));
    EXPECT_EQ(hotKeys->registered[KeyboardSettingsStateKind::ask].keyCode, 40u) << "a new binding is applied at once";

    keyboard().globalAskCaptureBinding.set(std::nullopt);
    EXPECT_FALSE(standardSuite().contains("globalAskCaptureBinding"));
    EXPECT_EQ(hotKeys->registered[KeyboardSettingsStateKind::ask].keyCode, 0u) << "back to the built-in combination";
}

TEST_F(KeyboardSettingsStateTest, ClearingEveryShortcutRemovesTheKey)
{
    keyboard().keyBindings.set({{"commandPalette", KeyBinding{"p", 20}}});
    const std::optional<QByteArray> stored = standardSuite().data("keyBindings");
    ASSERT_TRUE(stored);
    EXPECT_EQ(QJsonDocument::fromJson(*stored).object(),
              (QJsonObject{{"commandPalette", QJsonObject{{"key", "p"}, {"modifiers", 20}}}}));

    keyboard().keyBindings.set({});
    EXPECT_FALSE(standardSuite().contains("keyBindings")) << "no empty object is stored";
}

TEST_F(KeyboardSettingsStateTest, APressReachesTheStateOnlyWhileItExists)
{
    QList<KeyboardSettingsStateKind> pressed;
    keyboard().onCapturePressed = [&pressed](KeyboardSettingsStateKind kind) { pressed.append(kind); };
    keyboard().applyGlobalCaptureHotKeys();
    ASSERT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::ask));
    const std::function<void()> press = hotKeys->registered[KeyboardSettingsStateKind::ask].onPress;

    press();
    EXPECT_EQ(pressed, QList<KeyboardSettingsStateKind>{KeyboardSettingsStateKind::ask});

    state.reset(); // an account switch drops the state; the registry lives on
    press();
    EXPECT_EQ(pressed, QList<KeyboardSettingsStateKind>{KeyboardSettingsStateKind::ask});
}

TEST_F(KeyboardSettingsStateTest, KeysTakenByShortcutsOrCtrlAloneAreLeftUnregistered)
{
    enableNotepad();
    const struct
    {
        const char *name;
        std::optional<GlobalCaptureBinding> log;
        std::optional<GlobalCaptureBinding> ask;
        KeyBindingMap shortcuts;
        bool logAvailable;
        bool askAvailable;
    } cases[] = {
        {"Log on a default shortcut", GlobalCaptureBinding{45, 0x300, "Ctrl+Shift+N"}, std::nullopt, {}, false, true},
        {"Ask on a rebound shortcut", std::nullopt, std::nullopt,
         {{"syncNow", KeyBinding{"a", KeyBinding::kControl | KeyBinding::kOption}}}, true, false},
        {"Log on the default of a rebound action", GlobalCaptureBinding{45, 0x300, "Ctrl+Shift+N"}, std::nullopt,
         {{"addToNotebook", KeyBinding{"j", KeyBinding::kCommand | KeyBinding::kShift}}}, false, true},
        {"keys no shortcut uses", GlobalCaptureBinding{15, 0x100 | 0x800, "Ctrl+Alt+R"}, std::nullopt, {}, true, true},
        {"the command-only pair", GlobalCaptureBinding::commandOnlyLog(), GlobalCaptureBinding::commandOnlyAsk(), {},
         false, false},
        {"Ctrl alone with caps lock", std::nullopt, GlobalCaptureBinding{11, 0x100 | 0x400, "Ctrl+B"}, {}, true, false},
    };
    for (const auto &testCase : cases) {
        keyboard().isUpdatingGlobalCaptureBindings = true;
        keyboard().globalCaptureBinding.set(testCase.log);
        keyboard().globalAskCaptureBinding.set(testCase.ask);
        keyboard().isUpdatingGlobalCaptureBindings = false;
        keyboard().keyBindings.set(testCase.shortcuts);
        keyboard().applyGlobalCaptureHotKeys();
        EXPECT_EQ(keyboard().globalCaptureAvailable.get(), testCase.logAvailable) << testCase.name;
        EXPECT_EQ(keyboard().globalAskCaptureAvailable.get(), testCase.askAvailable) << testCase.name;
        EXPECT_EQ(hotKeys->registered.contains(KeyboardSettingsStateKind::log), testCase.logAvailable) << testCase.name;
        EXPECT_EQ(hotKeys->registered.contains(KeyboardSettingsStateKind::ask), testCase.askAvailable) << testCase.name;
    }
}

TEST_F(KeyboardSettingsStateTest, ANewCaptureBindingMustPassEveryRule)
{
    enableNotepad();
    const struct
    {
        GlobalCaptureBinding binding;
        KeyboardSettingsStateKind kind;
        const char *message;
    } cases[] = {
        {{3, 0x1800, "Meta+Alt+F"}, KeyboardSettingsStateKind::ask, nullptr},
        {{37, 0x1800, "Meta+Alt+L"}, KeyboardSettingsStateKind::ask, "Meta+Alt+L is already used for Log capture."},
        {{0, 0x1800, "Meta+Alt+A"}, KeyboardSettingsStateKind::log, "Meta+Alt+A is already used for Ask capture."},
        {{34, 0x900, "Ctrl+Alt+I"}, KeyboardSettingsStateKind::ask, "Ctrl+Alt+I is reserved by the app or the desktop."},
        {{45, 0x300, "Ctrl+Shift+N"}, KeyboardSettingsStateKind::log, "Ctrl+Shift+N is already used by \u201CAdd to notebook\u201D."},
        {{37, 0x100, "Ctrl+L"}, KeyboardSettingsStateKind::log,
         "Use the confirmed \u201CUse Ctrl+L / Ctrl+A\u201D action for command-only shortcuts."},
        {{0, 0x100, "Ctrl+A"}, KeyboardSettingsStateKind::log, "System-wide shortcuts need at least two modifier keys (for example Meta+Alt)."},
        {{11, 0x100, "Ctrl+B"}, KeyboardSettingsStateKind::ask, "System-wide shortcuts need at least two modifier keys (for example Meta+Alt)."},
        {{37, 0x500, "Ctrl+L"}, KeyboardSettingsStateKind::log, "System-wide shortcuts need at least two modifier keys (for example Meta+Alt)."},
    };
    for (const auto &testCase : cases) {
        const std::optional<QString> message = keyboard().commitGlobalCaptureBinding(testCase.binding, testCase.kind);
        auto &property = testCase.kind == KeyboardSettingsStateKind::log ? keyboard().globalCaptureBinding : keyboard().globalAskCaptureBinding;
        if (!testCase.message) {
            EXPECT_EQ(message, std::nullopt) << testCase.binding.display.toStdString();
            EXPECT_EQ(property.get(), testCase.binding);
            EXPECT_EQ(hotKeys->registered[testCase.kind].keyCode, testCase.binding.keyCode);
            property.restore(std::nullopt);
            continue;
        }
        EXPECT_EQ(message, QString::fromUtf8(testCase.message));
        EXPECT_EQ(property.get(), std::nullopt) << testCase.message;
    }
}

TEST_F(KeyboardSettingsStateTest, ABindingTheDesktopRefusesIsTakenBack)
{
    enableNotepad();
    const GlobalCaptureBinding controlOptionF{3, 0x1800, "Meta+Alt+F"};
    ASSERT_EQ(keyboard().commitGlobalCaptureBinding(controlOptionF, KeyboardSettingsStateKind::ask), std::nullopt);

    hotKeys->refused.insert(KeyboardSettingsStateKind::ask);
    EXPECT_EQ(keyboard().commitGlobalCaptureBinding(kControlOptionK, KeyboardSettingsStateKind::ask),
              QStringLiteral("The desktop refused Meta+Alt+K \u2014 another app may already use it."));
    EXPECT_EQ(keyboard().globalAskCaptureBinding.get(), controlOptionF);
    EXPECT_EQ(StoredBindings::loadGlobalAskCaptureBinding(standardSuite()), controlOptionF);

    // Back to the built-in keys, refused: the stored binding returns and the
    // message names the built-in keys.
    EXPECT_EQ(keyboard().commitGlobalCaptureBinding(std::nullopt, KeyboardSettingsStateKind::ask),
              QStringLiteral("The desktop refused Meta+Alt+A \u2014 another app may already use it."));
    EXPECT_EQ(keyboard().globalAskCaptureBinding.get(), controlOptionF);

    // Switched off, nothing is registered and so nothing can be refused.
    keyboard().globalCaptureEnabled.set(false);
    EXPECT_EQ(keyboard().commitGlobalCaptureBinding(std::nullopt, KeyboardSettingsStateKind::ask), std::nullopt);
    EXPECT_FALSE(standardSuite().contains("globalAskCaptureBinding"));
}

TEST_F(KeyboardSettingsStateTest, TheCommandOnlyPairIsRefusedWhileCaptureIsOn)
{
    enableNotepad();
    keyboard().applyGlobalCaptureHotKeys();
    const QMap<KeyboardSettingsStateKind, QString> messages = keyboard().installCommandQuickCaptureBindings();
    EXPECT_EQ(messages, (QMap<KeyboardSettingsStateKind, QString>{
                            {KeyboardSettingsStateKind::log, "The desktop refused Ctrl+L \u2014 another app may already use it."},
                            {KeyboardSettingsStateKind::ask, "The desktop refused Ctrl+A \u2014 another app may already use it."},
                        }));
    EXPECT_EQ(keyboard().globalCaptureBinding.get(), std::nullopt);
    EXPECT_EQ(keyboard().globalAskCaptureBinding.get(), std::nullopt);
    EXPECT_FALSE(standardSuite().contains("globalCaptureBinding"));
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get()) << "the built-in keys are registered again";
    EXPECT_TRUE(keyboard().globalAskCaptureAvailable.get());
    EXPECT_EQ(hotKeys->registered[KeyboardSettingsStateKind::log].modifiers, 0x1800u);

    // Switched off the pair is only stored; it would not be registered later.
    keyboard().globalCaptureEnabled.set(false);
    EXPECT_TRUE(keyboard().installCommandQuickCaptureBindings().isEmpty());
    EXPECT_EQ(keyboard().globalAskCaptureBinding.get(), GlobalCaptureBinding::commandOnlyAsk());
    keyboard().globalCaptureEnabled.set(true);
    EXPECT_FALSE(keyboard().globalAskCaptureAvailable.get());
    EXPECT_FALSE(hotKeys->registered.contains(KeyboardSettingsStateKind::ask));
}

TEST_F(KeyboardSettingsStateTest, ADesktopWithoutKeyGrabsSaysSo)
{
    enableNotepad();
    keyboard().setGlobalHotKeys(nullptr);
    EXPECT_FALSE(keyboard().globalCaptureSupported());
    keyboard().applyGlobalCaptureHotKeys();
    EXPECT_FALSE(keyboard().globalCaptureAvailable.get());
    EXPECT_EQ(keyboard().commitGlobalCaptureBinding(kControlOptionK, KeyboardSettingsStateKind::ask),
              KeyboardSettingsState::globalCaptureUnsupportedMessage());
    EXPECT_EQ(keyboard().globalAskCaptureBinding.get(), std::nullopt);
    EXPECT_EQ(keyboard().installCommandQuickCaptureBindings().value(KeyboardSettingsStateKind::ask),
              KeyboardSettingsState::globalCaptureUnsupportedMessage());

    keyboard().setGlobalHotKeys(hotKeys);
    EXPECT_TRUE(keyboard().globalCaptureSupported());
}

TEST_F(KeyboardSettingsStateTest, TheNotepadsInstallationStateBringsLogAlong)
{
    const AddonLifecycle lifecycle = NotepadAddonLifecycle::callbacks();
    enableNotepad();
    lifecycle.installationStateDidLoad(*state, {false, false, false}); // unchanged: nothing to do
    EXPECT_EQ(hotKeys->installCount, 0);
    lifecycle.installationStateDidLoad(*state, {false, true, false});
    EXPECT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::log));

    state->addons().enabledAddonIDs.set({});
    lifecycle.installationStateDidLoad(*state, {true, true, true}); // the first load applies anyway
    EXPECT_FALSE(hotKeys->registered.contains(KeyboardSettingsStateKind::log));

    enableNotepad();
    lifecycle.resetAfterRestore(*state);
    EXPECT_TRUE(hotKeys->registered.contains(KeyboardSettingsStateKind::log));
}

TEST(CaptureModifiers, KeyEventModifiersMapToTheStoredMask)
{
    EXPECT_EQ(GlobalHotKeys::carbonModifiers(Qt::ControlModifier), 0x100u);
    EXPECT_EQ(GlobalHotKeys::carbonModifiers(Qt::ShiftModifier | Qt::AltModifier), 0xA00u);
    EXPECT_EQ(GlobalHotKeys::carbonModifiers(Qt::MetaModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier), 0x1000u);
}

// The loaders read what earlier runs left in the standard settings.
class StoredBindingsTest : public StateSuitesTest
{
protected:
    UserDefaults stored(const QJsonObject &values)
    {
        UserDefaults suite = UserDefaults::atPath(path(QStringLiteral("bindings-%1.json").arg(next++)));
        for (auto it = values.begin(); it != values.end(); ++it)
            suite.set(it.key(), it.value());
        return suite;
    }
    static QJsonValue data(const QByteArray &bytes)
    {
        return QJsonObject{{"$data", QString::fromLatin1(bytes.toBase64())}};
    }

    int next = 0;
};

TEST_F(StoredBindingsTest, KeyBindingsReadAsEmptyUnlessEveryMemberIsWellFormed)
{
    const std::pair<QJsonValue, int> cases[] = {
        {data(R"({"commandPalette": {"key": "p", "modifiers": 20}, "futureAction": {"key": "k", "modifiers": 4}})"), 2},
        {data("not json"), 0},
        {data(R"(["commandPalette"])"), 0},
        {data(R"({"commandPalette": {"key": "p"}})"), 0},
        {data(R"({"commandPalette": {"key": "p", "modifiers": "20"}, "quickAdd": {"key": "n", "modifiers": 16}})"), 0},
        {data(R"({"commandPalette": 5})"), 0},
        {QJsonValue(QStringLiteral("{}")), 0}, // a text, not data
    };
    for (const auto &[value, count] : cases) {
        const KeyBindingMap bindings = StoredBindings::loadKeyBindings(stored({{"keyBindings", value}}));
        EXPECT_EQ(bindings.size(), count) << QJsonDocument(QJsonObject{{"v", value}}).toJson().toStdString();
    }
}

TEST_F(StoredBindingsTest, AnUnknownActionSurvivesLoadingAndTheNextSave)
{
    writeSuiteFile("standard.json",
                   "{\"keyBindings\": {\"$data\": \""
                       + QByteArray(R"({"noSuchAction": {"key": "x", "modifiers": 24}})").toBase64() + "\"}}");
    auto state = makeState();
    KeyboardSettingsState &keyboard = state->keyboardSettings();
    ASSERT_TRUE(keyboard.keyBindings.get().contains("noSuchAction"));

    keyboard.keyBindings.mutate([](KeyBindingMap &bindings) { bindings.insert("commandPalette", {"p", 20}); });
    const KeyBindingMap reread = StoredBindings::loadKeyBindings(standardSuite());
    EXPECT_EQ(reread.value("noSuchAction"), (KeyBinding{"x", 24}));
    EXPECT_EQ(reread.value("commandPalette"), (KeyBinding{"p", 20}));
}

TEST_F(StoredBindingsTest, CaptureSettingsFallBackToTheirDefaults)
{
    EXPECT_TRUE(StoredBindings::loadGlobalCaptureEnabled(stored({})));
    EXPECT_TRUE(StoredBindings::loadGlobalCaptureEnabled(stored({{"globalCaptureEnabled", 0}})));
    EXPECT_FALSE(StoredBindings::loadGlobalCaptureEnabled(stored({{"globalCaptureEnabled", false}})));

    const std::pair<QJsonValue, std::optional<GlobalCaptureBinding>> cases[] = {
        {data(R"({"keyCode": 40, "carbonModifiers": 6144, "display": "Meta+Alt+K"})"), kControlOptionK},
        {data(R"({"keyCode": 40, "carbonModifiers": 6144})"), std::nullopt},
        {data(R"({"keyCode": -1, "carbonModifiers": 6144, "display": "?"})"), std::nullopt},
        {data(R"({"keyCode": 4294967296, "carbonModifiers": 6144, "display": "?"})"), std::nullopt},
        {data(R"({"keyCode": 40.5, "carbonModifiers": 6144, "display": "?"})"), std::nullopt},
        {data("garbage"), std::nullopt},
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(StoredBindings::loadGlobalCaptureBinding(stored({{"globalCaptureBinding", value}})), expected);
        EXPECT_EQ(StoredBindings::loadGlobalAskCaptureBinding(stored({{"globalAskCaptureBinding", value}})), expected);
    }
}

TEST_F(StoredBindingsTest, AskTakingLogsKeysIsRepairedAtLoad)
{
    const QJsonValue controlOptionA = data(R"({"keyCode": 0, "carbonModifiers": 6144, "display": "Meta+Alt+A"})");
    const QJsonValue controlOptionK = data(R"({"keyCode": 40, "carbonModifiers": 6144, "display": "Meta+Alt+K"})");
    const QJsonValue controlOptionL = data(R"({"keyCode": 37, "carbonModifiers": 6144, "display": "Meta+Alt+L"})");
    const struct
    {
        const char *name;
        QJsonObject values;
        std::optional<GlobalCaptureBinding> ask;
    } cases[] = {
        {"nothing stored", {}, std::nullopt},
        {"Log on the default Ask keys", {{"globalCaptureBinding", controlOptionA}}, GlobalCaptureBinding::repairedAsk()},
        {"Ask equal to a stored Log", {{"globalCaptureBinding", controlOptionK}, {"globalAskCaptureBinding", controlOptionK}},
         std::nullopt},
        {"Ask on the default Log keys", {{"globalAskCaptureBinding", controlOptionL}}, std::nullopt},
        {"Ask distinct from Log", {{"globalCaptureBinding", controlOptionA}, {"globalAskCaptureBinding", controlOptionK}},
         kControlOptionK},
    };
    for (const auto &testCase : cases) {
        const UserDefaults suite = stored(testCase.values);
        EXPECT_EQ(StoredBindings::loadGlobalAskCaptureBinding(suite), testCase.ask) << testCase.name;
    }
    EXPECT_EQ(GlobalCaptureBinding::repairedAsk().display, QStringLiteral("Meta+Alt+Shift+A"));

    // The state starts from the repaired value without writing it back.
    writeSuiteFile("standard.json", "{\"globalCaptureBinding\": {\"$data\": \""
                                        + QByteArray(R"({"keyCode": 0, "carbonModifiers": 6144, "display": "Meta+Alt+A"})").toBase64()
                                        + "\"}}");
    auto state = makeState();
    EXPECT_EQ(state->keyboardSettings().globalAskCaptureBinding.get(), GlobalCaptureBinding::repairedAsk());
    EXPECT_FALSE(standardSuite().contains("globalAskCaptureBinding"));
}

} // namespace
