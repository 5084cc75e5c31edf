#pragma once

#include "addons/AddonRegistration.h"

// The "lab-links" add-on: private and shared lab links in one workspace.
struct LabLinksAddon
{
    static const AddonRegistration &registration();
};
