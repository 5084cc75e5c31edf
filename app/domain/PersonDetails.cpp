#include "domain/PersonDetails.h"

#include "domain/Hashing.h"

size_t qHash(const PersonRolePeriod &period, size_t seed)
{
    return Hashing::combine(seed, period.id, period.personId, period.position, period.salaryGroup,
                            period.startDay, period.endDay);
}

size_t qHash(const PersonMeeting &meeting, size_t seed)
{
    return Hashing::combine(seed, meeting.eventId, meeting.title, meeting.start);
}

size_t qHash(const PersonDate &date, size_t seed)
{
    return Hashing::combine(seed, date.id, date.personId, date.label, date.day);
}

size_t qHash(const PersonSalaryEntry &entry, size_t seed)
{
    return Hashing::combine(seed, entry.id, entry.personId, entry.value, entry.notedDay);
}

size_t qHash(const PersonField &field, size_t seed)
{
    return Hashing::combine(seed, field.id, field.name, field.position);
}

size_t qHash(const PersonGroup &group, size_t seed)
{
    return Hashing::combine(seed, group.id, group.name, group.position);
}

size_t qHash(const PersonCalendarEntry &entry, size_t seed)
{
    return Hashing::combine(seed, entry.id, entry.personId, entry.personName, entry.label, entry.day);
}
