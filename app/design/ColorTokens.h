#pragma once

#include "design/DesignColor.h"
#include "design/DesignContext.h"

// The named colours every view paints with. Views never use literal colours:
// they ask a token, which looks at the stored appearance each time it is read,
// so a change of the setting shows on the next repaint.
//
// In `system`, `light` and `dark` a token gives its standard colour (a pair for
// the light and the dark look); `sepia` swaps in warmer surfaces and text;
// `highContrast` gives one opaque fixed colour per token, with the accent and
// priority tokens taken from the chosen palettes.

// The colours the desktop's own controls use for labels and text areas.
namespace SystemColor {
inline constexpr DynamicColor label{{0, 0, 0, 0.85}, {255, 255, 255, 0.85}};
inline constexpr DynamicColor secondaryLabel{{0, 0, 0, 0.5}, {255, 255, 255, 0.55}};
inline constexpr DynamicColor tertiaryLabel{{0, 0, 0, 0.26}, {255, 255, 255, 0.25}};
inline constexpr DynamicColor textBackground = DynamicColor::fromHex(0xFFFFFF, 0x1E1E1E);
inline constexpr DynamicColor selectedTextBackground = DynamicColor::fromHex(0xB3D7FF, 0x3F638B);
} // namespace SystemColor

// The standard and sepia bases the tokens choose from.
namespace BaseColor {
inline constexpr DynamicColor stdWindowBg = DynamicColor::fromHex(0xFFFFFF, 0x1C1C1E);
inline constexpr DynamicColor sepiaWindowBg = DynamicColor::fromHex(0xF5F4F1, 0x1C1C1E);
inline constexpr DynamicColor stdSidebarBg = DynamicColor::fromHex(0xF0F0F0, 0x161618);
inline constexpr DynamicColor sepiaSidebarBg = DynamicColor::fromHex(0xE9E7E1, 0x161618);
inline constexpr DynamicColor stdPanelBg = DynamicColor::fromHex(0xFAFAFA, 0x212123);
inline constexpr DynamicColor sepiaPanelBg = DynamicColor::fromHex(0xF7F6F3, 0x212123);
inline constexpr DynamicColor stdCardBg = DynamicColor::fromHex(0xFFFFFF, 0x242426);
inline constexpr DynamicColor stdLetterBg = DynamicColor::fromHex(0xFCFCFC, 0x2B2B2D);
inline constexpr DynamicColor sepiaLetterBg = DynamicColor::fromHex(0xFDFCFA, 0x2B2B2D);
inline constexpr DynamicColor stdTextSecondary = DynamicColor::fromHex(0x595959, 0xB6B6BA);
inline constexpr DynamicColor sepiaTextSecondary = DynamicColor::fromHex(0x5C5A55, 0xB6B6BA);
inline constexpr DynamicColor stdTextTertiary = DynamicColor::fromHex(0x6B6B6B, 0x9A9A9E);
inline constexpr DynamicColor sepiaTextTertiary = DynamicColor::fromHex(0x6E6C67, 0x9A9A9E);
inline constexpr DynamicColor stdPriMedFill = DynamicColor::fromHex(0xC88374, 0xD9A091);
inline constexpr DynamicColor stdPriMedText = DynamicColor::fromHex(0x9E5A4B, 0xE0A898);
inline constexpr DynamicColor stdPriHighFill = DynamicColor::fromHex(0xE84D42, 0xFF6A5C);
inline constexpr DynamicColor stdPriHighText = DynamicColor::fromHex(0xD23B2E, 0xFF6A5C);
inline constexpr DynamicColor stdTokenAmberText = DynamicColor::fromHex(0x8F5A10, 0xE8A13E);
inline constexpr DynamicColor stdTokenAmberFill = DynamicColor::fromHex(0xC98A2E, 0xE8A13E);
inline constexpr DynamicColor ink = DynamicColor::fromHex(0x1B1A17, 0x1B1A17);
} // namespace BaseColor

// Every computed token, for code that picks tokens by value (tables, style
// sheets, tests).
enum class ColorToken {
    windowBg,
    sidebarBg,
    panelBg,
    cardBg,
    letterBg,
    textPrimary,
    textSecondary,
    textTertiary,
    fillQuaternary,
    fillTertiary,
    fillSecondary,
    hairline,
    controlOutline,
    decorative,
    priMedFill,
    priMedText,
    interactiveAccent,
    interactiveAccentText,
    interactiveActionFill,
    interactiveAccentTint,
    interactiveAccentIcon,
    unreadIndicator,
    secondaryLabel,
    tertiaryLabel,
};

// Tokens for views.
namespace Color {

DynamicColor resolve(ColorToken token, const DesignContext &context);
inline DynamicColor resolve(ColorToken token) { return resolve(token, DesignContext::stored()); }

// The label colour of the desktop: what text is drawn in by default.
inline constexpr DynamicColor primary = SystemColor::label;
// A stored constant that never looks at the appearance.
inline constexpr DynamicColor ink = BaseColor::ink;

inline DynamicColor windowBg() { return resolve(ColorToken::windowBg); }
inline DynamicColor sidebarBg() { return resolve(ColorToken::sidebarBg); }
inline DynamicColor panelBg() { return resolve(ColorToken::panelBg); }
inline DynamicColor cardBg() { return resolve(ColorToken::cardBg); }
inline DynamicColor letterBg() { return resolve(ColorToken::letterBg); }
inline DynamicColor textPrimary() { return resolve(ColorToken::textPrimary); }
inline DynamicColor textSecondary() { return resolve(ColorToken::textSecondary); }
inline DynamicColor textTertiary() { return resolve(ColorToken::textTertiary); }
inline DynamicColor fillQuaternary() { return resolve(ColorToken::fillQuaternary); }
inline DynamicColor fillTertiary() { return resolve(ColorToken::fillTertiary); }
inline DynamicColor fillSecondary() { return resolve(ColorToken::fillSecondary); }
inline DynamicColor hairline() { return resolve(ColorToken::hairline); }
inline DynamicColor controlOutline() { return resolve(ColorToken::controlOutline); }
inline DynamicColor decorative() { return resolve(ColorToken::decorative); }
inline DynamicColor priMedFill() { return resolve(ColorToken::priMedFill); }
inline DynamicColor priMedText() { return resolve(ColorToken::priMedText); }
inline DynamicColor interactiveAccent() { return resolve(ColorToken::interactiveAccent); }
inline DynamicColor interactiveAccentText() { return resolve(ColorToken::interactiveAccentText); }
inline DynamicColor interactiveActionFill() { return resolve(ColorToken::interactiveActionFill); }
inline DynamicColor interactiveAccentTint() { return resolve(ColorToken::interactiveAccentTint); }
inline DynamicColor interactiveAccentIcon() { return resolve(ColorToken::interactiveAccentIcon); }
inline DynamicColor unreadIndicator() { return resolve(ColorToken::unreadIndicator); }
// Foreground styles for secondary and tertiary text.
inline DynamicColor secondaryLabel() { return resolve(ColorToken::secondaryLabel); }
inline DynamicColor tertiaryLabel() { return resolve(ColorToken::tertiaryLabel); }

// A wash of the label colour; in high contrast an opaque step instead:
// ≤ 0 clear, ≤ 0.06 fillQuaternary, ≤ 0.1 fillTertiary, above fillSecondary.
DynamicColor softSurface(double opacity, const DesignContext &context);
inline DynamicColor softSurface(double opacity) { return softSurface(opacity, DesignContext::stored()); }

// A border of the label colour; in high contrast the opaque control outline
// for any positive opacity, else clear.
DynamicColor softBorder(double opacity, const DesignContext &context);
inline DynamicColor softBorder(double opacity) { return softBorder(opacity, DesignContext::stored()); }

// Glyphs of interactive elements: the deep accent in high contrast, otherwise
// the given colour unchanged.
DynamicColor interactiveGlyph(const DynamicColor &colour, const DesignContext &context);
inline DynamicColor interactiveGlyph(const DynamicColor &colour)
{
    return interactiveGlyph(colour, DesignContext::stored());
}
inline DynamicColor interactiveGlyphDim(const DynamicColor &colour, const DesignContext &context)
{
    return interactiveGlyph(colour, context);
}
inline DynamicColor interactiveGlyphDim(const DynamicColor &colour)
{
    return interactiveGlyph(colour);
}

} // namespace Color

// Tokens for text editors and formatted text. There is no sepia variant.
enum class EditorColorToken {
    priHighFill,
    priHighText,
    tokenAmberText,
    tokenAmberFill,
    textPrimary,
    textSecondary,
    editorBackground,
    editorSelectionBackground,
};

namespace EditorColor {

DynamicColor resolve(EditorColorToken token, const DesignContext &context);
inline DynamicColor resolve(EditorColorToken token) { return resolve(token, DesignContext::stored()); }

inline DynamicColor priHighFill() { return resolve(EditorColorToken::priHighFill); }
inline DynamicColor priHighText() { return resolve(EditorColorToken::priHighText); }
inline DynamicColor tokenAmberText() { return resolve(EditorColorToken::tokenAmberText); }
inline DynamicColor tokenAmberFill() { return resolve(EditorColorToken::tokenAmberFill); }
inline DynamicColor textPrimary() { return resolve(EditorColorToken::textPrimary); }
inline DynamicColor textSecondary() { return resolve(EditorColorToken::textSecondary); }
inline DynamicColor editorBackground() { return resolve(EditorColorToken::editorBackground); }
inline DynamicColor editorSelectionBackground()
{
    return resolve(EditorColorToken::editorSelectionBackground);
}

} // namespace EditorColor
