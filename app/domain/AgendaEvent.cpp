#include "domain/AgendaEvent.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<CalendarSource> kSourceTexts[] = {
    {CalendarSource::exchange, u"Exchange"},
    {CalendarSource::google, u"Google"},
    {CalendarSource::leave, u"Leave"},
    {CalendarSource::tasks, u"Tasks"},
    {CalendarSource::people, u"People"},
};

} // namespace

QString toRaw(CalendarSource source)
{
    return RawValue::text(kSourceTexts, source);
}

template<>
std::optional<CalendarSource> fromRaw<CalendarSource>(const QString &raw)
{
    return RawValue::find(kSourceTexts, raw);
}

QList<CalendarSource> allCalendarSources()
{
    return RawValue::cases(kSourceTexts);
}

bool AgendaEvent::isCalendarEditable() const
{
    if (source == CalendarSource::exchange && exchangeId)
        return true;
    return googleReference && googleReference->canEdit;
}

size_t qHash(const AgendaEvent &event, size_t seed) noexcept
{
    return Hashing::combine(seed, event.id, event.source, event.subject, event.start, event.end, event.isAllDay,
                            event.location, event.notes, event.meeting, event.feedName, event.exchangeId,
                            event.changeKey, event.todoId, event.personId, event.linkedOpenTaskCount,
                            event.googleReference);
}
