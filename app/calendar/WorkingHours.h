#pragma once

#include <QSet>

// The user's working week: the working weekdays (1 = Sunday … 7 = Saturday)
// and one span of the day, in minutes after local midnight.
struct WorkingHours
{
    QSet<int> weekdays;
    int startMinutes = 0;
    int endMinutes = 0;

    bool operator==(const WorkingHours &) const = default;

    // Monday to Friday, 09:00 to 17:00.
    static WorkingHours standard() { return {{2, 3, 4, 5, 6}, 540, 1020}; }
};
