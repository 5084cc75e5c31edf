#include "state/AddonFeaturesState.h"

AddonFeaturesState::AddonFeaturesState(AppState &state)
    : m_state(state)
{
}
