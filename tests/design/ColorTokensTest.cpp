#include "design/Brand.h"
#include "design/ColorTokens.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr DynamicColor hex(quint32 light, quint32 dark)
{
    return DynamicColor::fromHex(light, dark);
}
constexpr DynamicColor fixedHex(quint32 value)
{
    return DynamicColor::fixedHex(value);
}
DynamicColor primaryAt(double opacity)
{
    return Color::primary.withOpacity(opacity);
}

DesignContext context(AppAppearance appearance, HighContrastAccent accent = HighContrastAccent::blue,
                      HighContrastPriority priority = HighContrastPriority::red)
{
    return DesignContext{appearance, accent, priority};
}

struct TokenCase
{
    ColorToken token;
    AppAppearance appearance;
    DynamicColor expected;
};

void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << "token " << int(c.token) << " in " << toRaw(c.appearance).toStdString();
}

class TokenValues : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenValues, ResolveToTheValueOfTheirAppearanceColumn)
{
    const TokenCase &c = GetParam();
    EXPECT_EQ(Color::resolve(c.token, context(c.appearance)), c.expected);
}

using enum ColorToken;
constexpr AppAppearance kSystem = AppAppearance::system;
constexpr AppAppearance kLight = AppAppearance::light;
constexpr AppAppearance kDark = AppAppearance::dark;
constexpr AppAppearance kSepia = AppAppearance::sepia;
constexpr AppAppearance kHigh = AppAppearance::highContrast;

INSTANTIATE_TEST_SUITE_P(
    Surfaces, TokenValues,
    ::testing::Values(
        TokenCase{windowBg, kLight, hex(0xFFFFFF, 0x1C1C1E)}, TokenCase{windowBg, kSystem, hex(0xFFFFFF, 0x1C1C1E)},
        TokenCase{windowBg, kDark, hex(0xFFFFFF, 0x1C1C1E)}, TokenCase{windowBg, kSepia, hex(0xF5F4F1, 0x1C1C1E)},
        TokenCase{windowBg, kHigh, fixedHex(0xFFFFFF)},
        TokenCase{sidebarBg, kLight, hex(0xF0F0F0, 0x161618)}, TokenCase{sidebarBg, kSepia, hex(0xE9E7E1, 0x161618)},
        TokenCase{sidebarBg, kHigh, fixedHex(0xE8EAEE)},
        TokenCase{panelBg, kLight, hex(0xFAFAFA, 0x212123)}, TokenCase{panelBg, kSepia, hex(0xF7F6F3, 0x212123)},
        TokenCase{panelBg, kHigh, fixedHex(0xF1F2F4)},
        // No sepia card: the standard card colour.
        TokenCase{cardBg, kSepia, hex(0xFFFFFF, 0x242426)}, TokenCase{cardBg, kHigh, fixedHex(0xFFFFFF)},
        TokenCase{letterBg, kLight, hex(0xFCFCFC, 0x2B2B2D)}, TokenCase{letterBg, kSepia, hex(0xFDFCFA, 0x2B2B2D)},
        TokenCase{letterBg, kHigh, fixedHex(0xF1F2F4)}));

INSTANTIATE_TEST_SUITE_P(
    Text, TokenValues,
    ::testing::Values(
        TokenCase{textPrimary, kLight, Color::primary}, TokenCase{textPrimary, kSepia, Color::primary},
        TokenCase{textPrimary, kHigh, fixedHex(0x111318)},
        TokenCase{textSecondary, kDark, hex(0x595959, 0xB6B6BA)},
        TokenCase{textSecondary, kSepia, hex(0x5C5A55, 0xB6B6BA)}, TokenCase{textSecondary, kHigh, fixedHex(0x2E343D)},
        TokenCase{textTertiary, kLight, hex(0x6B6B6B, 0x9A9A9E)},
        TokenCase{textTertiary, kSepia, hex(0x6E6C67, 0x9A9A9E)}, TokenCase{textTertiary, kHigh, fixedHex(0x38404B)},
        TokenCase{secondaryLabel, kHigh, fixedHex(0x2E343D)}, TokenCase{tertiaryLabel, kHigh, fixedHex(0x38404B)}));

// The opacity-based fills are the same in sepia as in the standard looks.
INSTANTIATE_TEST_SUITE_P(
    Fills, TokenValues,
    ::testing::Values(
        TokenCase{fillQuaternary, kLight, primaryAt(0.05)}, TokenCase{fillQuaternary, kSepia, primaryAt(0.05)},
        TokenCase{fillQuaternary, kHigh, fixedHex(0xECEEF1)},
        TokenCase{fillTertiary, kSepia, primaryAt(0.08)}, TokenCase{fillTertiary, kHigh, fixedHex(0xDFE2E7)},
        TokenCase{fillSecondary, kDark, primaryAt(0.12)}, TokenCase{fillSecondary, kHigh, fixedHex(0xCFD4DC)},
        TokenCase{hairline, kSepia, primaryAt(0.10)}, TokenCase{hairline, kHigh, fixedHex(0x7B8491)},
        TokenCase{controlOutline, kLight, primaryAt(0.10)}, TokenCase{controlOutline, kHigh, fixedHex(0x626D7C)},
        TokenCase{decorative, kLight, primaryAt(0.30)}, TokenCase{decorative, kHigh, fixedHex(0x626D7C)}));

INSTANTIATE_TEST_SUITE_P(
    Accents, TokenValues,
    ::testing::Values(
        TokenCase{priMedFill, kSepia, hex(0xC88374, 0xD9A091)}, TokenCase{priMedText, kLight, hex(0x9E5A4B, 0xE0A898)},
        TokenCase{priMedFill, kHigh, fixedHex(0xA45C4E)}, TokenCase{priMedText, kHigh, fixedHex(0x804438)},
        TokenCase{interactiveAccent, kLight, Color::primary}, TokenCase{interactiveAccent, kHigh, fixedHex(0x2563EB)},
        TokenCase{interactiveAccentText, kSepia, Color::primary},
        TokenCase{interactiveAccentText, kHigh, fixedHex(0x1D4ED8)},
        TokenCase{interactiveActionFill, kHigh, fixedHex(0x1D4ED8)},
        TokenCase{interactiveAccentTint, kLight, primaryAt(0.1)},
        TokenCase{interactiveAccentTint, kHigh, fixedHex(0xEEF3FF)},
        TokenCase{interactiveAccentIcon, kDark, primaryAt(0.14)},
        TokenCase{interactiveAccentIcon, kHigh, fixedHex(0xDCE6FF)},
        TokenCase{unreadIndicator, kLight, primaryAt(0.85)}, TokenCase{unreadIndicator, kHigh, fixedHex(0x2563EB)}));

TEST(ColorTokens, HighContrastGivesOpaqueFixedColoursOnly)
{
    for (int raw = int(windowBg); raw <= int(tertiaryLabel); ++raw) {
        const DynamicColor colour = Color::resolve(ColorToken(raw), context(kHigh));
        EXPECT_TRUE(colour.isFixed() && colour.light.isOpaque()) << "token " << raw;
    }
}

TEST(ColorTokens, InkIsTheSameInEveryLookAndAppearance)
{
    EXPECT_EQ(Color::ink, fixedHex(0x1B1A17));
    EXPECT_EQ(Color::ink.resolved(WindowLook::dark), Rgba::hex(0x1B1A17));
}

TEST(ColorTokens, DynamicColourResolvesPerLook)
{
    const DynamicColor colour = hex(0x102030, 0xA0B0C0);
    EXPECT_EQ(colour.resolved(WindowLook::light), (Rgba{0x10, 0x20, 0x30, 1.0}));
    EXPECT_EQ(colour.resolved(WindowLook::dark), (Rgba{0xA0, 0xB0, 0xC0, 1.0}));
}

struct LookCase
{
    AppAppearance appearance;
    DesktopColorScheme desktop;
    WindowLook expected;
};

TEST(ColorTokens, WindowLookFollowsTheDesktopOnlyForSystem)
{
    const LookCase cases[] = {
        {kSystem, DesktopColorScheme::preferDark, WindowLook::dark},
        {kSystem, DesktopColorScheme::preferLight, WindowLook::light},
        // A desktop that states no preference (or no portal) is light.
        {kSystem, DesktopColorScheme::noPreference, WindowLook::light},
        {kLight, DesktopColorScheme::preferDark, WindowLook::light},
        {kDark, DesktopColorScheme::preferLight, WindowLook::dark},
        {kSepia, DesktopColorScheme::preferDark, WindowLook::light},
        {kHigh, DesktopColorScheme::preferDark, WindowLook::light},
    };
    for (const LookCase &c : cases) {
        EXPECT_EQ(windowLook(c.appearance, c.desktop), c.expected)
            << toRaw(c.appearance).toStdString() << " / " << int(c.desktop);
    }
}

TEST(ColorTokens, SoftSurfaceStepsInHighContrast)
{
    const DesignContext high = context(kHigh);
    const struct
    {
        double opacity;
        DynamicColor expected;
    } cases[] = {
        {-0.5, DynamicColor::clear()},  {0, DynamicColor::clear()},    {0.04, fixedHex(0xECEEF1)},
        {0.06, fixedHex(0xECEEF1)},     {0.061, fixedHex(0xDFE2E7)},   {0.1, fixedHex(0xDFE2E7)},
        {0.12, fixedHex(0xCFD4DC)},     {0.9, fixedHex(0xCFD4DC)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::softSurface(c.opacity, high), c.expected) << c.opacity;

    EXPECT_EQ(Color::softSurface(0.07, context(kSepia)), primaryAt(0.07));
}

TEST(ColorTokens, SoftBorderIsTheOutlineForAnyPositiveOpacityInHighContrast)
{
    EXPECT_EQ(Color::softBorder(0, context(kHigh)), DynamicColor::clear());
    EXPECT_EQ(Color::softBorder(0.01, context(kHigh)), fixedHex(0x626D7C));
    EXPECT_EQ(Color::softBorder(0.15, context(kHigh)), fixedHex(0x626D7C));
    EXPECT_EQ(Color::softBorder(0.15, context(kLight)), primaryAt(0.15));
}

TEST(ColorTokens, GlyphsTakeTheDeepAccentOnlyInHighContrast)
{
    const DynamicColor given = hex(0x123456, 0x654321);
    EXPECT_EQ(Color::interactiveGlyph(given, context(kDark)), given);
    EXPECT_EQ(Color::interactiveGlyph(given, context(kHigh, HighContrastAccent::green)), fixedHex(0x0F6B49));
    EXPECT_EQ(Color::interactiveGlyphDim(given, context(kHigh, HighContrastAccent::purple)), fixedHex(0x5A2AAC));
}

TEST(ColorTokens, EditorTokensPerAppearance)
{
    using enum EditorColorToken;
    const DesignContext light = context(kLight);
    const DesignContext sepia = context(kSepia);
    const DesignContext high = context(kHigh, HighContrastAccent::amber, HighContrastPriority::magenta);
    EXPECT_EQ(EditorColor::resolve(priHighFill, light), hex(0xE84D42, 0xFF6A5C));
    EXPECT_EQ(EditorColor::resolve(priHighText, sepia), hex(0xD23B2E, 0xFF6A5C));
    EXPECT_EQ(EditorColor::resolve(tokenAmberText, light), hex(0x8F5A10, 0xE8A13E));
    EXPECT_EQ(EditorColor::resolve(tokenAmberFill, sepia), hex(0xC98A2E, 0xE8A13E));
    EXPECT_EQ(EditorColor::resolve(textPrimary, light), SystemColor::label);
    EXPECT_EQ(EditorColor::resolve(editorBackground, light), SystemColor::textBackground);

    EXPECT_EQ(EditorColor::resolve(priHighFill, high), fixedHex(0xBE185D));
    EXPECT_EQ(EditorColor::resolve(priHighText, high), fixedHex(0x9D174D));
    EXPECT_EQ(EditorColor::resolve(tokenAmberText, high), fixedHex(0x8F5A10));
    EXPECT_EQ(EditorColor::resolve(tokenAmberFill, high), fixedHex(0xC98A2E));
    EXPECT_EQ(EditorColor::resolve(textPrimary, high), fixedHex(0x111318));
    EXPECT_EQ(EditorColor::resolve(textSecondary, high), fixedHex(0x2E343D));
    EXPECT_EQ(EditorColor::resolve(editorBackground, high), fixedHex(0xFFFFFF));
    // The selection is the deep accent, the same as interactiveAccentText.
    EXPECT_EQ(EditorColor::resolve(editorSelectionBackground, high), fixedHex(0x754C05));
    EXPECT_EQ(EditorColor::resolve(editorSelectionBackground, high),
              Color::resolve(interactiveAccentText, high));
}

TEST(ColorTokens, HighContrastPairsShareTheirColours)
{
    const DesignContext high = context(kHigh);
    EXPECT_EQ(Color::resolve(letterBg, high), Color::resolve(panelBg, high));
    EXPECT_EQ(Color::resolve(controlOutline, high), Color::resolve(decorative, high));
}

// The palettes, column by column; the tokens of high contrast read them.
TEST(HighContrastPalettes, AccentColumnsFeedTheAccentTokens)
{
    const struct
    {
        HighContrastAccent accent;
        quint32 tint, icon, colour, deep;
    } rows[] = {
        {HighContrastAccent::blue, 0xEEF3FF, 0xDCE6FF, 0x2563EB, 0x1D4ED8},
        {HighContrastAccent::green, 0xEAF6F0, 0xCDEBDC, 0x12855A, 0x0F6B49},
        {HighContrastAccent::purple, 0xF2ECFC, 0xE2D4FA, 0x6D34CE, 0x5A2AAC},
        {HighContrastAccent::amber, 0xFBF2E0, 0xF4E3BB, 0xB8790C, 0x754C05},
        {HighContrastAccent::graphite, 0xF0F0F2, 0xDEDEE3, 0x3A3A42, 0x2A2A31},
    };
    for (const auto &row : rows) {
        const DesignContext high = context(kHigh, row.accent);
        SCOPED_TRACE(toRaw(row.accent).toStdString());
        EXPECT_EQ(Color::resolve(interactiveAccentTint, high), fixedHex(row.tint));
        EXPECT_EQ(Color::resolve(interactiveAccentIcon, high), fixedHex(row.icon));
        EXPECT_EQ(Color::resolve(interactiveAccent, high), fixedHex(row.colour));
        EXPECT_EQ(Color::resolve(unreadIndicator, high), fixedHex(row.colour));
        EXPECT_EQ(Color::resolve(interactiveAccentText, high), fixedHex(row.deep));
        EXPECT_EQ(Brand::amber(high), fixedHex(row.colour));
        EXPECT_EQ(Brand::amberText(high), fixedHex(row.deep));
    }
}

TEST(HighContrastPalettes, PriorityColumnsFeedThePriorityTokens)
{
    const struct
    {
        HighContrastPriority priority;
        quint32 mediumFill, mediumText, highText, highFill;
    } rows[] = {
        {HighContrastPriority::red, 0xA45C4E, 0x804438, 0xAD1F14, 0xC81E1E},
        {HighContrastPriority::vermilion, 0xA8663C, 0x80491F, 0x9A3412, 0xC2410C},
        {HighContrastPriority::magenta, 0xA45A80, 0x803E60, 0x9D174D, 0xBE185D},
        {HighContrastPriority::graphite, 0x696975, 0x454550, 0x2A2A31, 0x3A3A42},
    };
    for (const auto &row : rows) {
        const DesignContext high = context(kHigh, HighContrastAccent::blue, row.priority);
        SCOPED_TRACE(toRaw(row.priority).toStdString());
        EXPECT_EQ(Color::resolve(priMedFill, high), fixedHex(row.mediumFill));
        EXPECT_EQ(Color::resolve(priMedText, high), fixedHex(row.mediumText));
        EXPECT_EQ(EditorColor::resolve(EditorColorToken::priHighText, high), fixedHex(row.highText));
        EXPECT_EQ(EditorColor::resolve(EditorColorToken::priHighFill, high), fixedHex(row.highFill));
    }
}

TEST(HighContrastPalettes, ChoicesHaveNoEffectOutsideHighContrast)
{
    for (AppAppearance appearance : {kSystem, kLight, kDark, kSepia}) {
        const DesignContext plain = context(appearance);
        const DesignContext chosen = context(appearance, HighContrastAccent::amber, HighContrastPriority::graphite);
        for (int raw = int(windowBg); raw <= int(tertiaryLabel); ++raw)
            EXPECT_EQ(Color::resolve(ColorToken(raw), plain), Color::resolve(ColorToken(raw), chosen));
        EXPECT_EQ(Brand::amber(chosen), hex(0xC98A2E, 0xE8A13E));
        EXPECT_EQ(Brand::amberText(chosen), hex(0x8F5A10, 0xE8A13E));
    }
}

// Reading the stored choices from a preferences suite.
class StoredDesignChoices : public TempDirTest
{
protected:
    UserDefaults defaults() const { return UserDefaults::atPath(path(QStringLiteral("standard.json"))); }
};

TEST_F(StoredDesignChoices, AppearanceMatchesRawTextsExactlyAndFallsBackToLight)
{
    UserDefaults suite = defaults();
    EXPECT_EQ(AppAppearances::stored(suite), AppAppearance::light); // nothing stored

    const struct
    {
        QJsonValue stored;
        AppAppearance expected;
    } cases[] = {
        {QStringLiteral("System"), kSystem},
        {QStringLiteral("Dark"), kDark},
        {QStringLiteral("Sepia"), kSepia},
        {QStringLiteral("High contrast"), kHigh},
        {QStringLiteral("dark"), kLight},
        {QStringLiteral("High Contrast"), kLight},
        {QStringLiteral("Midnight"), kLight},
        {QJsonValue(2), kLight},
    };
    for (const auto &c : cases) {
        suite.set(AppAppearances::kDefaultsKey, c.stored);
        EXPECT_EQ(AppAppearances::stored(suite), c.expected) << c.stored.toVariant().toString().toStdString();
    }
    EXPECT_EQ(DesignContext::stored(suite).appearance, kLight);
}

TEST_F(StoredDesignChoices, PalettesMatchRawTextsExactly)
{
    UserDefaults suite = defaults();
    EXPECT_EQ(HighContrastTheme::accent(suite), HighContrastAccent::blue);
    EXPECT_EQ(HighContrastTheme::priority(suite), HighContrastPriority::red);

    suite.setString(HighContrastTheme::kPriorityKey, QStringLiteral("Vermilion"));
    suite.setString(HighContrastTheme::kAccentKey, QStringLiteral("Purple"));
    EXPECT_EQ(HighContrastTheme::priority(suite), HighContrastPriority::vermilion);
    EXPECT_EQ(HighContrastTheme::accent(suite), HighContrastAccent::purple);

    suite.setString(HighContrastTheme::kPriorityKey, QStringLiteral("vermilion"));
    suite.setString(HighContrastTheme::kAccentKey, QStringLiteral("Teal"));
    EXPECT_EQ(HighContrastTheme::priority(suite), HighContrastPriority::red);
    EXPECT_EQ(HighContrastTheme::accent(suite), HighContrastAccent::blue);

    // The tokens follow a changed choice at once.
    suite.setString(AppAppearances::kDefaultsKey, QStringLiteral("High contrast"));
    suite.setString(HighContrastTheme::kAccentKey, QStringLiteral("Green"));
    EXPECT_EQ(Color::resolve(interactiveAccent, DesignContext::stored(suite)), fixedHex(0x12855A));
    suite.setString(HighContrastTheme::kAccentKey, QStringLiteral("Graphite"));
    EXPECT_EQ(Color::resolve(interactiveAccent, DesignContext::stored(suite)), fixedHex(0x3A3A42));
}

TEST(HighContrastPalettes, CasesKeepTheirPickerOrder)
{
    EXPECT_EQ(HighContrastTheme::allAccents(),
              (QList<HighContrastAccent>{HighContrastAccent::blue, HighContrastAccent::green,
                                         HighContrastAccent::purple, HighContrastAccent::amber,
                                         HighContrastAccent::graphite}));
    EXPECT_EQ(HighContrastTheme::allPriorities(),
              (QList<HighContrastPriority>{HighContrastPriority::red, HighContrastPriority::vermilion,
                                           HighContrastPriority::magenta, HighContrastPriority::graphite}));
    EXPECT_EQ(AppAppearances::allCases(), (QList<AppAppearance>{kSystem, kLight, kDark, kSepia, kHigh}));
}

} // namespace
