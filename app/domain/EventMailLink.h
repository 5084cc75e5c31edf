#pragma once

#include "domain/Hashing.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

// The durable link between a live calendar event and one source message.
// Events are not stored locally, so the event's fields are cached here for the
// mail and task views between agenda refreshes.
struct EventMailLink
{
    QString eventId; // AgendaEvent::id
    QString emailId;
    QString eventTitle;
    std::optional<QDateTime> eventStart;
    std::optional<QDateTime> eventEnd;
    std::optional<bool> eventIsAllDay;

    bool operator==(const EventMailLink &) const = default;
};

inline size_t qHash(const EventMailLink &link, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, link.eventId, link.emailId, link.eventTitle, link.eventStart, link.eventEnd,
                            link.eventIsAllDay);
}
