#pragma once

#include "addons/AddonRegistration.h"

// The "work-time" add-on: the work clock.
struct WorkTimeAddon
{
    static const AddonRegistration &registration();
};
