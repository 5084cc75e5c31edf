#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A wall-clock time in the local zone (Europe/Berlin, set by the test main),
// as the UTC instant it names.
inline QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}
