#pragma once

#include "addons/AddonRegistration.h"

#include <QList>

namespace BundledAddons {

// The built-in add-ons in the order of the store grid and of every walk over
// the catalogue: lab links, invoice tracker, timesheet tracker, lab seminars,
// work time, chat, notepad, projects.
const QList<AddonRegistration> &registrations();

} // namespace BundledAddons
