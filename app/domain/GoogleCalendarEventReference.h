#pragma once

#include "domain/Hashing.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>

// Identity of a calendar entry's event in a connected Google calendar, with
// the facts the screens need before they offer or perform a change. Never
// stored or sent anywhere.
struct GoogleCalendarEventReference
{
    QUuid connectionID; // the saved connection it was read through
    QString calendarID;
    QString eventID;
    std::optional<QString> etag; // version tag sent back as the precondition of a change
    bool canEdit = false;
    bool hasAttendees = false;
    bool isRecurringInstance = false;

    bool operator==(const GoogleCalendarEventReference &) const = default;
};

inline size_t qHash(const GoogleCalendarEventReference &reference, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, reference.connectionID, reference.calendarID, reference.eventID, reference.etag,
                            reference.canEdit, reference.hasAttendees, reference.isRecurringInstance);
}
