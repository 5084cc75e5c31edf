#pragma once

#include "addons/AddonRegistration.h"

// The "projects" add-on: the projects space; may create chat channels and notepad sections for projects.
struct ProjectsAddon
{
    static const AddonRegistration &registration();
};
