#pragma once

#include "collab/TeamPrivacyContext.h"

#include <QtGlobal>

// The member's Invoice Tracker access as the lab server last reported it,
// for one lab identity and one state of the add-on installations.
struct AISubscriptionAccessProjection
{
    TeamPrivacyContext context;
    quint64 addonGeneration = 0; // the add-on projection generation it was made for
    bool supportsParticipants = false;
    bool canAccess = false;
    bool installed = false;
    bool canConfigure = false;

    bool operator==(const AISubscriptionAccessProjection &) const = default;
};
