#pragma once

#include "addons/AddonRegistration.h"

// The "notepad" add-on: the notepad space, with hooks around its installation.
struct NotepadAddon
{
    static const AddonRegistration &registration();
};
