#pragma once

#include "design/AppAppearance.h"
#include "design/DesignColor.h"
#include "design/HighContrastTheme.h"
#include "platform/DesktopAppearance.h"

// What every colour token depends on besides the window's light or dark look:
// the chosen appearance and the two high-contrast palettes.
struct DesignContext
{
    AppAppearance appearance = AppAppearance::light;
    HighContrastAccent accent = HighContrastAccent::blue;
    HighContrastPriority priority = HighContrastPriority::red;

    bool isHighContrast() const { return appearance == AppAppearance::highContrast; }

    // The stored choices, read now (nothing is cached).
    static DesignContext stored(const UserDefaults &defaults);
    static DesignContext stored();

    friend bool operator==(const DesignContext &, const DesignContext &) = default;
};

// The look windows take for an appearance: `system` follows the desktop (light
// when it states no preference); sepia and high contrast are light looks by
// nature: their own colours are all made for a light window.
WindowLook windowLook(AppAppearance appearance, DesktopColorScheme desktop);
