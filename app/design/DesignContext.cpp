#include "design/DesignContext.h"

#include "design/DesignDefaults.h"

DesignContext DesignContext::stored(const UserDefaults &defaults)
{
    DesignContext context;
    context.appearance = AppAppearances::stored(defaults);
    // The palettes only matter in high contrast; skip two reads otherwise.
    if (context.isHighContrast()) {
        context.accent = HighContrastTheme::accent(defaults);
        context.priority = HighContrastTheme::priority(defaults);
    }
    return context;
}

DesignContext DesignContext::stored()
{
    return stored(designDefaults());
}

WindowLook windowLook(AppAppearance appearance, DesktopColorScheme desktop)
{
    switch (appearance) {
    case AppAppearance::system:
        return desktop == DesktopColorScheme::preferDark ? WindowLook::dark : WindowLook::light;
    case AppAppearance::dark: return WindowLook::dark;
    case AppAppearance::light:
    case AppAppearance::sepia:
    case AppAppearance::highContrast: return WindowLook::light;
    }
    Q_UNREACHABLE();
    return WindowLook::light;
}
