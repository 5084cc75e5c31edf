#pragma once

#include "collab/TeamPrivacyContext.h"

#include <QtGlobal>

// The member's Timesheet Tracker access as the lab server last reported it,
// for one lab identity and one state of the add-on installations.
struct TimesheetAccessProjection
{
    TeamPrivacyContext context;
    quint64 addonGeneration = 0; // the add-on projection generation it was made for
    bool installed = false; // the shared tracker is enabled for the lab
    bool canConfigure = false; // the member may set it up

    bool operator==(const TimesheetAccessProjection &) const = default;
};
