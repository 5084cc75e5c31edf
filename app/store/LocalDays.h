#pragma once

#include "domain/LocalCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Local calendar days as the store keeps them: "yyyy-MM-dd" texts, zero
// padded, which compare as plain text in calendar order.
namespace LocalDays {

inline QString text(QDate date)
{
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

// The day of the user's current calendar that contains `instant`.
inline QString dayOf(const QDateTime &instant)
{
    return text(LocalCalendar::dayOf(instant));
}

// The day before the one that contains `instant`.
inline QString dayBefore(const QDateTime &instant)
{
    return text(LocalCalendar::dayOf(instant).addDays(-1));
}

} // namespace LocalDays
