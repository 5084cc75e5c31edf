#include "design/ColorTokens.h"

namespace {

DynamicColor fixed(quint32 hex)
{
    return DynamicColor::fixedHex(hex);
}

DynamicColor accentColumn(const DesignContext &context, Rgba AccentPalette::*column)
{
    return DynamicColor::fixed(HighContrastTheme::palette(context.accent).*column);
}

DynamicColor priorityColumn(const DesignContext &context, Rgba PriorityPalette::*column)
{
    return DynamicColor::fixed(HighContrastTheme::palette(context.priority).*column);
}

DynamicColor highContrastColour(ColorToken token, const DesignContext &context)
{
    switch (token) {
    case ColorToken::windowBg: return fixed(0xFFFFFF);
    case ColorToken::sidebarBg: return fixed(0xE8EAEE);
    case ColorToken::panelBg: return fixed(0xF1F2F4);
    case ColorToken::cardBg: return fixed(0xFFFFFF);
    case ColorToken::letterBg: return fixed(0xF1F2F4);
    case ColorToken::textPrimary: return fixed(0x111318);
    case ColorToken::textSecondary:
    case ColorToken::secondaryLabel: return fixed(0x2E343D);
    case ColorToken::textTertiary:
    case ColorToken::tertiaryLabel: return fixed(0x38404B);
    case ColorToken::fillQuaternary: return fixed(0xECEEF1);
    case ColorToken::fillTertiary: return fixed(0xDFE2E7);
    case ColorToken::fillSecondary: return fixed(0xCFD4DC);
    case ColorToken::hairline: return fixed(0x7B8491);
    case ColorToken::controlOutline:
    case ColorToken::decorative: return fixed(0x626D7C);
    case ColorToken::priMedFill: return priorityColumn(context, &PriorityPalette::mediumFill);
    case ColorToken::priMedText: return priorityColumn(context, &PriorityPalette::mediumText);
    case ColorToken::interactiveAccent:
    case ColorToken::unreadIndicator: return accentColumn(context, &AccentPalette::accent);
    case ColorToken::interactiveAccentText:
    case ColorToken::interactiveActionFill: return accentColumn(context, &AccentPalette::deep);
    case ColorToken::interactiveAccentTint: return accentColumn(context, &AccentPalette::tint);
    case ColorToken::interactiveAccentIcon: return accentColumn(context, &AccentPalette::icon);
    }
    Q_UNREACHABLE();
    return DynamicColor::clear();
}

DynamicColor standardColour(ColorToken token, bool sepia)
{
    const DynamicColor &primary = SystemColor::label;
    switch (token) {
    case ColorToken::windowBg: return sepia ? BaseColor::sepiaWindowBg : BaseColor::stdWindowBg;
    case ColorToken::sidebarBg: return sepia ? BaseColor::sepiaSidebarBg : BaseColor::stdSidebarBg;
    case ColorToken::panelBg: return sepia ? BaseColor::sepiaPanelBg : BaseColor::stdPanelBg;
    case ColorToken::cardBg: return BaseColor::stdCardBg; // no sepia card variant
    case ColorToken::letterBg: return sepia ? BaseColor::sepiaLetterBg : BaseColor::stdLetterBg;
    case ColorToken::textPrimary: return primary;
    case ColorToken::textSecondary: return sepia ? BaseColor::sepiaTextSecondary : BaseColor::stdTextSecondary;
    case ColorToken::textTertiary: return sepia ? BaseColor::sepiaTextTertiary : BaseColor::stdTextTertiary;
    case ColorToken::fillQuaternary: return primary.withOpacity(0.05);
    case ColorToken::fillTertiary: return primary.withOpacity(0.08);
    case ColorToken::hairline:
    case ColorToken::controlOutline: return primary.withOpacity(0.10);
    case ColorToken::fillSecondary: return primary.withOpacity(0.12);
    case ColorToken::decorative: return primary.withOpacity(0.30);
    case ColorToken::priMedFill: return BaseColor::stdPriMedFill;
    case ColorToken::priMedText: return BaseColor::stdPriMedText;
    // Outside high contrast the interface is monochrome: accents are the label
    // colour or a wash of it.
    case ColorToken::interactiveAccent:
    case ColorToken::interactiveAccentText:
    case ColorToken::interactiveActionFill: return primary;
    case ColorToken::interactiveAccentTint: return primary.withOpacity(0.1);
    case ColorToken::interactiveAccentIcon: return primary.withOpacity(0.14);
    case ColorToken::unreadIndicator: return primary.withOpacity(0.85);
    case ColorToken::secondaryLabel: return SystemColor::secondaryLabel;
    case ColorToken::tertiaryLabel: return SystemColor::tertiaryLabel;
    }
    Q_UNREACHABLE();
    return DynamicColor::clear();
}

} // namespace

namespace Color {

DynamicColor resolve(ColorToken token, const DesignContext &context)
{
    if (context.isHighContrast())
        return highContrastColour(token, context);
    return standardColour(token, context.appearance == AppAppearance::sepia);
}

DynamicColor softSurface(double opacity, const DesignContext &context)
{
    if (!context.isHighContrast())
        return primary.withOpacity(opacity);
    if (!(opacity > 0))
        return DynamicColor::clear();
    if (opacity <= 0.06)
        return resolve(ColorToken::fillQuaternary, context);
    if (opacity <= 0.1)
        return resolve(ColorToken::fillTertiary, context);
    return resolve(ColorToken::fillSecondary, context);
}

DynamicColor softBorder(double opacity, const DesignContext &context)
{
    if (!context.isHighContrast())
        return primary.withOpacity(opacity);
    return opacity > 0 ? resolve(ColorToken::controlOutline, context) : DynamicColor::clear();
}

DynamicColor interactiveGlyph(const DynamicColor &colour, const DesignContext &context)
{
    if (!context.isHighContrast())
        return colour;
    return accentColumn(context, &AccentPalette::deep);
}

} // namespace Color

namespace EditorColor {

DynamicColor resolve(EditorColorToken token, const DesignContext &context)
{
    const bool highContrast = context.isHighContrast();
    switch (token) {
    case EditorColorToken::priHighFill:
        return highContrast ? priorityColumn(context, &PriorityPalette::highFill) : BaseColor::stdPriHighFill;
    case EditorColorToken::priHighText:
        return highContrast ? priorityColumn(context, &PriorityPalette::highText) : BaseColor::stdPriHighText;
    case EditorColorToken::tokenAmberText:
        return highContrast ? fixed(0x8F5A10) : BaseColor::stdTokenAmberText;
    case EditorColorToken::tokenAmberFill:
        return highContrast ? fixed(0xC98A2E) : BaseColor::stdTokenAmberFill;
    case EditorColorToken::textPrimary:
        return highContrast ? fixed(0x111318) : SystemColor::label;
    case EditorColorToken::textSecondary:
        return highContrast ? fixed(0x2E343D) : SystemColor::secondaryLabel;
    case EditorColorToken::editorBackground:
        return highContrast ? fixed(0xFFFFFF) : SystemColor::textBackground;
    case EditorColorToken::editorSelectionBackground:
        return highContrast ? accentColumn(context, &AccentPalette::deep) : SystemColor::selectedTextBackground;
    }
    Q_UNREACHABLE();
    return DynamicColor::clear();
}

} // namespace EditorColor
