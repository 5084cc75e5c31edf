#pragma once

#include "addons/AddonRegistration.h"

// The "timesheets" add-on (Timesheet Tracker): monthly timesheets, provided by the lab server.
struct TimesheetsAddon
{
    static const AddonRegistration &registration();
};
