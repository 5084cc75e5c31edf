#include "state/TodayState.h"

#include "state/AppState.h"
#include "state/StatePersistence.h"

TodayState::TodayState(AppState &state)
    : m_state(state)
{
    StatePersistence::persist(weeklyRecapEnabled, m_state.accountDefaults(), weeklyRecapEnabledKey);
}

void TodayState::restore()
{
    weeklyRecapEnabled.restore(m_state.accountDefaults().boolean(weeklyRecapEnabledKey).value_or(true));
}
