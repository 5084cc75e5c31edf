#pragma once

#include "design/AppAppearance.h"
#include "design/HighContrastTheme.h"
#include "state/ObservableProperty.h"

#include <QString>

class AppState;

// The look of the application: the appearance and the two high-contrast
// palettes. Installation-wide: always the process's standard defaults, also
// under a test profile or in a demo account, so every account's state starts
// with the same look.
class AppearanceState
{
public:
    explicit AppearanceState(AppState &state);

    void restore();

    ObservableProperty<AppAppearance> appearance{AppAppearance::light};
    ObservableProperty<HighContrastAccent> highContrastAccent{HighContrastAccent::blue};
    ObservableProperty<HighContrastPriority> highContrastPriority{HighContrastPriority::red};

    // The identity of themed content: "standard" for the system, light and
    // dark appearances, "sepia", or "hc-<accent>-<priority>" in high contrast
    // (for example "hc-Purple-Magenta"). Content rebuilds exactly when the
    // effective theme changes; a palette change outside high contrast changes
    // nothing.
    QString themeGeneration() const;

private:
    AppState &m_state;
};
