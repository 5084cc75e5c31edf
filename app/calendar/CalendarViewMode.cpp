#include "calendar/CalendarViewMode.h"

namespace {

constexpr RawValue::Entry<CalendarViewMode> modes[] = {
    {CalendarViewMode::day, u"day"},     {CalendarViewMode::threeDay, u"threeDay"},
    {CalendarViewMode::week, u"week"},   {CalendarViewMode::month, u"month"},
    {CalendarViewMode::agenda, u"agenda"},
};

} // namespace

QString toRaw(CalendarViewMode mode) { return RawValue::text(modes, mode); }

template<>
std::optional<CalendarViewMode> fromRaw<CalendarViewMode>(const QString &raw)
{
    return RawValue::find(modes, raw);
}
