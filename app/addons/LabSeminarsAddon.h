#pragma once

#include "addons/AddonRegistration.h"

// The "lab-seminars" add-on: the private schedule of talks with their slides.
struct LabSeminarsAddon
{
    static const AddonRegistration &registration();
};
