#include "domain/NotificationSchedule.h"

int sundayFirstWeekday(int qtDayOfWeek)
{
    return qtDayOfWeek % 7 + 1;
}

bool NotificationSchedule::isSuppressed(const QDateTime &at, const QTimeZone &zone) const
{
    const QDateTime local = at.toTimeZone(zone);
    if (workdaysOnly && !workdays.contains(sundayFirstWeekday(local.date().dayOfWeek())))
        return true;
    if (!quietHoursEnabled || quietStartMinutes == quietEndMinutes)
        return false;
    const QTime time = local.time();
    const int minute = time.isValid() ? time.hour() * 60 + time.minute() : 0;
    if (quietStartMinutes < quietEndMinutes)
        return minute >= quietStartMinutes && minute < quietEndMinutes;
    return minute >= quietStartMinutes || minute < quietEndMinutes;
}
