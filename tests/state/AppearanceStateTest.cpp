#include "state/AppState.h"

#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class AppearanceStateTest : public StateSuitesTest
{
};

TEST_F(AppearanceStateTest, StoredTextsRestoreWithTheirFallbacks)
{
    struct Case
    {
        QByteArray json;
        AppAppearance appearance;
        HighContrastAccent accent;
        HighContrastPriority priority;
    };
    const Case cases[] = {
        {R"({"appearance": "Sepia", "highContrastAccent": "Purple", "highContrastPriority": "Magenta"})",
         AppAppearance::sepia, HighContrastAccent::purple, HighContrastPriority::magenta},
        {R"({"appearance": "High contrast"})", AppAppearance::highContrast, HighContrastAccent::blue,
         HighContrastPriority::red},
        {R"({"appearance": "Midnight", "highContrastAccent": "purple", "highContrastPriority": 2})",
         AppAppearance::light, HighContrastAccent::blue, HighContrastPriority::red},
        {R"({"appearance": true})", AppAppearance::light, HighContrastAccent::blue, HighContrastPriority::red},
        {"{}", AppAppearance::light, HighContrastAccent::blue, HighContrastPriority::red},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString file = QStringLiteral("standard-%1.json").arg(index++);
        writeSuiteFile(file, c.json);
        AppState state(AppStateBinding(accountSuite(), sharedSuite(), UserDefaults::atPath(path(file)), profileID));
        EXPECT_EQ(state.appearance().appearance.get(), c.appearance) << c.json.toStdString();
        EXPECT_EQ(state.appearance().highContrastAccent.get(), c.accent) << c.json.toStdString();
        EXPECT_EQ(state.appearance().highContrastPriority.get(), c.priority) << c.json.toStdString();
    }
}

TEST_F(AppearanceStateTest, EveryAssignmentWritesTheStandardDefaultsOnly)
{
    auto state = makeState();
    AppearanceState &look = state->appearance();
    QSignalSpy appearanceChanged(look.appearance.notifier(), &PropertyNotifier::changed);

    look.appearance.set(AppAppearance::light); // the current value
    EXPECT_EQ(standardSuite().string("appearance"), QStringLiteral("Light"));
    EXPECT_EQ(appearanceChanged.count(), 0);

    look.appearance.set(AppAppearance::highContrast);
    look.highContrastAccent.set(HighContrastAccent::graphite);
    look.highContrastPriority.set(HighContrastPriority::vermilion);
    EXPECT_EQ(appearanceChanged.count(), 1);
    EXPECT_EQ(standardSuite().string("appearance"), QStringLiteral("High contrast"));
    EXPECT_EQ(standardSuite().string("highContrastAccent"), QStringLiteral("Graphite"));
    EXPECT_EQ(standardSuite().string("highContrastPriority"), QStringLiteral("Vermilion"));
    EXPECT_FALSE(accountSuite().contains("appearance"));
    EXPECT_FALSE(sharedSuite().contains("appearance"));
}

TEST_F(AppearanceStateTest, ThemeGenerationChangesOnlyWithTheEffectiveTheme)
{
    auto state = makeState();
    AppearanceState &look = state->appearance();
    look.highContrastAccent.set(HighContrastAccent::purple);
    look.highContrastPriority.set(HighContrastPriority::magenta);

    const std::pair<AppAppearance, QString> cases[] = {
        {AppAppearance::system, "standard"},
        {AppAppearance::light, "standard"},
        {AppAppearance::dark, "standard"},
        {AppAppearance::sepia, "sepia"},
        {AppAppearance::highContrast, "hc-Purple-Magenta"},
    };
    for (const auto &[appearance, expected] : cases) {
        look.appearance.set(appearance);
        EXPECT_EQ(look.themeGeneration(), expected) << toRaw(appearance).toStdString();
    }

    look.appearance.set(AppAppearance::dark);
    look.highContrastAccent.set(HighContrastAccent::amber);
    EXPECT_EQ(look.themeGeneration(), QStringLiteral("standard")) << "a palette outside high contrast changes nothing";
}

} // namespace
