#pragma once

#include "addons/AddonRegistration.h"

// The "ai-subscriptions" add-on (Invoice Tracker): recurring lab invoices, provided by the lab server.
struct AISubscriptionsAddon
{
    static const AddonRegistration &registration();
};
