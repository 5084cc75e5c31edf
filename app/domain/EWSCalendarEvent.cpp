#include "domain/EWSCalendarEvent.h"

#include "domain/Hashing.h"

size_t qHash(const EWSCalendarEvent &event, size_t seed) noexcept
{
    return Hashing::combine(seed, event.id, event.changeKey, event.subject, event.start, event.end, event.isAllDay,
                            event.location);
}
