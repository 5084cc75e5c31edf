#pragma once

#include "design/DayCalendar.h"
#include "design/MonoDateStorage.h"

#include <optional>

// The rules of a pair of dates (a start and an end) edited with one calendar.
namespace MonoDateRange {

enum class Endpoint { from, to };

enum class Normalization {
    none,          // a start after the end, or an end before the start, is allowed
    clampOpposite, // a pick that crosses the other end moves that end along
};

// Stores the start of `date`'s day at `endpoint`; with clampOpposite, an other
// end that has a date and lies strictly on the wrong side moves to the same
// day. An other end without a date is never filled in.
void pick(const QDateTime &date, Endpoint endpoint, const MonoDateStorage &from, const MonoDateStorage &to,
          Normalization normalization, const DayCalendar &calendar);

// Which calendar is open after a click on the box of `clicked`: a click on the
// open box closes it, a click on another box opens that one.
std::optional<Endpoint> afterClick(std::optional<Endpoint> active, Endpoint clicked);

} // namespace MonoDateRange
