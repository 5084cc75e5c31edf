#include "notes/NotepadWeek.h"

QDateTime NotepadWeek::mondayOf(const QDateTime &moment)
{
    const QDate day = moment.toLocalTime().date();
    // Qt numbers weekdays from Monday = 1, as ISO 8601 does.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return monday.startOfDay(Qt::LocalTime).toUTC();
}
