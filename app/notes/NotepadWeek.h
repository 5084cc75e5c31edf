#pragma once

#include <QDateTime>

namespace NotepadWeek {

// Monday 00:00 (local time) of the ISO-8601 week containing `moment`, as a
// UTC instant. The notepad's weeks always start on Monday, whatever the
// locale's first weekday is.
QDateTime mondayOf(const QDateTime &moment);

} // namespace NotepadWeek
