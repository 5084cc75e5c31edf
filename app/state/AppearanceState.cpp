#include "state/AppearanceState.h"

#include "state/AppState.h"
#include "state/StatePersistence.h"

AppearanceState::AppearanceState(AppState &state)
    : m_state(state)
{
    UserDefaults &standard = m_state.standardDefaults();
    StatePersistence::persist(appearance, standard, AppAppearances::kDefaultsKey);
    StatePersistence::persist(highContrastAccent, standard, HighContrastTheme::kAccentKey);
    StatePersistence::persist(highContrastPriority, standard, HighContrastTheme::kPriorityKey);
}

void AppearanceState::restore()
{
    // The design system's readers apply the same fallbacks (light, blue, red)
    // that the views use when they read the stored choice directly.
    const UserDefaults &standard = m_state.standardDefaults();
    appearance.restore(AppAppearances::stored(standard));
    highContrastAccent.restore(HighContrastTheme::accent(standard));
    highContrastPriority.restore(HighContrastTheme::priority(standard));
}

QString AppearanceState::themeGeneration() const
{
    switch (appearance.get()) {
    case AppAppearance::system:
    case AppAppearance::light:
    case AppAppearance::dark:
        return QStringLiteral("standard");
    case AppAppearance::sepia:
        return QStringLiteral("sepia");
    case AppAppearance::highContrast:
        return QStringLiteral("hc-") + toRaw(highContrastAccent.get()) + QLatin1Char('-')
               + toRaw(highContrastPriority.get());
    }
    Q_UNREACHABLE();
    return QString();
}
