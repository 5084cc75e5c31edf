#pragma once

#include "addons/AddonRegistration.h"

// The "chat" add-on: the team chat space, always present.
struct ChatAddon
{
    static const AddonRegistration &registration();
};
