#include "design/MonoDateRange.h"

namespace MonoDateRange {

void pick(const QDateTime &date, Endpoint endpoint, const MonoDateStorage &from, const MonoDateStorage &to,
          Normalization normalization, const DayCalendar &calendar)
{
    const QDateTime picked = calendar.startOfDay(date);
    const MonoDateStorage &own = endpoint == Endpoint::from ? from : to;
    const MonoDateStorage &other = endpoint == Endpoint::from ? to : from;
    own.select(picked, calendar);
    if (normalization == Normalization::none)
        return;

    const std::optional<QDateTime> otherDate = other.selectedDate();
    if (!otherDate)
        return;
    const QDateTime otherDay = calendar.startOfDay(*otherDate);
    const bool crosses = endpoint == Endpoint::to ? picked < otherDay : picked > otherDay;
    if (crosses)
        other.select(picked, calendar);
}

std::optional<Endpoint> afterClick(std::optional<Endpoint> active, Endpoint clicked)
{
    if (active == clicked)
        return std::nullopt;
    return clicked;
}

} // namespace MonoDateRange
