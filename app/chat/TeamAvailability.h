#pragma once

#include <QString>

// The member's own availability settings as the server last confirmed them.
struct TeamAvailabilityPreferences
{
    bool showOnline = false;
    QString status;
    qint64 expiresAt = 0; // Unix seconds; 0 for no end
    qint64 version = 0;

    bool operator==(const TeamAvailabilityPreferences &) const = default;
};

// The availability a member posted ("busy", "out-of-office", ...).
struct TeamMemberAvailability
{
    QString status;
    qint64 expiresAt = 0; // Unix seconds; 0 for no expiry

    bool operator==(const TeamMemberAvailability &) const = default;
};
