#pragma once

#include "domain/GoogleCalendarEventReference.h"
#include "domain/MeetingLink.h"
#include "domain/RawValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// Where an agenda entry comes from.
enum class CalendarSource {
    exchange, // "Exchange": the mail account's calendar (Exchange or Graph alike)
    google,   // "Google": subscribed feeds and a connected Google calendar
    leave,    // "Leave": leave found in administrative mail
    tasks,    // "Tasks": task deadlines
    people,   // "People": dates of people
};

QString toRaw(CalendarSource source);
template<>
std::optional<CalendarSource> fromRaw<CalendarSource>(const QString &raw);

QList<CalendarSource> allCalendarSources();

inline size_t qHash(CalendarSource source, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(source), seed);
}

// One entry of a merged agenda. Events are never stored: producers build these
// afresh on every refresh, so two readings that differ in any cached field (a
// new change key, another task count) are different values.
struct AgendaEvent
{
    QString id; // unique within an agenda, formed by the producer from its source
    CalendarSource source = CalendarSource::exchange;
    QString subject;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool isAllDay = false;
    QString location;
    QString notes;
    std::optional<MeetingLink> meeting;
    std::optional<QString> feedName;
    std::optional<QString> exchangeId; // the item in the mail account's calendar
    std::optional<QString> changeKey;  // that item's version, expected back on updates
    std::optional<QString> todoId;
    std::optional<QString> personId;
    int linkedOpenTaskCount = 0;
    std::optional<GoogleCalendarEventReference> googleReference;

    bool operator==(const AgendaEvent &) const = default;

    // Whether the calendar space may change or delete the event through its
    // source: a mail-account event with an item identifier, or an event whose
    // Google reference allows editing. Feed, leave, task and people entries
    // never are.
    bool isCalendarEditable() const;
};

size_t qHash(const AgendaEvent &event, size_t seed = 0) noexcept;
