#include "state/AppState.h"

#include "shell/StoredBindings.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = GlobalHotKeys::Kind;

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

    bool install(Kind kind, quint32 keyCode, quint32 modifiers, std::function<void()> onPress) override
    {
        ++installCount;
        registered.remove(kind);
        if (refused.contains(kind))
            return false;
        registered.insert(kind, Registration{keyCode, modifiers, std::move(onPress)});
        return true;
    }
    void unregister(Kind kind) override { registered.remove(kind); }
    void unregisterAll() override
    {
        ++unregisterAllCount;
        registered.clear();
    }

    QMap<Kind, Registration> registered;
    QSet<Kind> refused;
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
    ASSERT_TRUE(hotKeys->registered.contains(Kind::log));
    ASSERT_TRUE(hotKeys->registered.contains(Kind::ask));
    EXPECT_EQ(hotKeys->registered[Kind::log].keyCode, 37u);
    EXPECT_EQ(hotKeys->registered[Kind::ask].keyCode, 0u);
    EXPECT_EQ(hotKeys->registered[Kind::ask].modifiers, 0x1800u);
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get());
    EXPECT_TRUE(keyboard().globalAskCaptureAvailable.get());
}

TEST_F(KeyboardSettingsStateTest, LogIsWantedOnlyWithTheNotepadAddon)
{
    keyboard().applyGlobalCaptureHotKeys();
    EXPECT_FALSE(hotKeys->registered.contains(Kind::log));
    EXPECT_TRUE(keyboard().globalCaptureAvailable.get());
    EXPECT_TRUE(hotKeys->registered.contains(Kind::ask));
}

TEST_F(KeyboardSettingsStateTest, RefusedAndDuplicateKeysAreReportedUnavailable)
{
    enableNotepad();
    hotKeys->refused.insert(Kind::log);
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
    EXPECT_TRUE(hotKeys->registered.contains(Kind::log));
    EXPECT_FALSE(hotKeys->registered.contains(Kind::ask));
}

TEST_F(KeyboardSettingsStateTest, TheSwitchReappliesTheKeysUnlessBindingsAreBeingUpdated)
{
    enableNotepad();
    hotKeys->refused.insert(Kind::ask);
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
    EXPECT_EQ(hotKeys->registered[Kind::ask].keyCode, 40u) << "a new binding is applied at once";

    keyboard().globalAskCaptureBinding.set(std::nullopt);
    EXPECT_FALSE(standardSuite().contains("globalAskCaptureBinding"));
    EXPECT_EQ(hotKeys->registered[Kind::ask].keyCode, 0u) << "back to the built-in combination";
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
    QList<Kind> pressed;
    keyboard().onCapturePressed = [&pressed](Kind kind) { pressed.append(kind); };
    keyboard().applyGlobalCaptureHotKeys();
    ASSERT_TRUE(hotKeys->registered.contains(Kind::ask));
    const std::function<void()> press = hotKeys->registered[Kind::ask].onPress;

    press();
    EXPECT_EQ(pressed, QList<Kind>{Kind::ask});

    state.reset(); // an account switch drops the state; the registry lives on
    press();
    EXPECT_EQ(pressed, QList<Kind>{Kind::ask});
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
        const UserDefaults suite = stored({{"globalCaptureBinding", value}, {"globalAskCaptureBinding", value}});
        EXPECT_EQ(StoredBindings::loadGlobalCaptureBinding(suite), expected);
        EXPECT_EQ(StoredBindings::loadGlobalAskCaptureBinding(suite), expected);
    }
}

} // namespace
