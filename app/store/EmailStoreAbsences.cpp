// Two calendar-side tables: leave periods found in mail, and the user's
// per-event reminder choices. Calendar events themselves are never stored, so
// a reminder row keeps its event's latest known start for pruning.
#include "store/EmailStore.h"
#include "store/TaskRowValues.h"

#include "domain/JsonDecoding.h"

namespace {

using TaskRowValues::seconds;

// NULL or anything but a number means no banner; a real counts by its whole
// part.
EventReminderOverride reminderFrom(const SQLValue &leadMinutes)
{
    if (const std::optional<qint64> minutes = leadMinutes.intValue())
        return EventReminderOverride::leadMinutes(*minutes);
    return EventReminderOverride::off();
}

} // namespace

QList<Absence> EmailStore::absences(const QString &fromDay, const QString &toDay,
                                    const std::optional<QDateTime> &receivedSince)
{
    std::lock_guard lock(m_mutex);
    // Day texts "yyyy-MM-dd" compare as text in calendar order, so the two
    // conditions select the periods that overlap the window. One period
    // reported by several messages comes back once.
    Rows rows;
    if (receivedSince) {
        rows = query("SELECT DISTINCT a.kind AS kind, a.start_day AS start_day, a.end_day AS end_day, "
                     "a.half_day AS half_day FROM absences a JOIN emails e ON e.item_id = a.email_id "
                     "WHERE a.start_day <= ? AND a.end_day >= ? AND e.date_received >= ? "
                     "ORDER BY a.start_day ASC",
                     {toDay, fromDay, seconds(*receivedSince)});
    } else {
        rows = query("SELECT DISTINCT kind, start_day, end_day, half_day FROM absences "
                     "WHERE start_day <= ? AND end_day >= ? ORDER BY start_day ASC",
                     {toDay, fromDay});
    }
    QList<Absence> result;
    result.reserve(rows.size());
    for (const Row &row : rows) {
        Absence absence;
        absence.kind = row.value(QStringLiteral("kind")).textValue().value_or(QString());
        absence.startDay = row.value(QStringLiteral("start_day")).textValue().value_or(QString());
        absence.endDay = row.value(QStringLiteral("end_day")).textValue().value_or(QString());
        absence.isHalfDay = row.value(QStringLiteral("half_day")).intValue().value_or(0) != 0;
        result.append(absence);
    }
    return result;
}

void EmailStore::setEventReminderOverride(const QString &eventId, const EventReminderOverride &reminder,
                                          const QDateTime &eventStart)
{
    std::lock_guard lock(m_mutex);
    // The stored start only moves forward: editing a recurring series from a
    // long-past occurrence must not make the shared row eligible for pruning.
    run("INSERT INTO event_reminder_overrides (event_id, lead_minutes, event_start, updated_at) "
        "VALUES (?, ?, ?, ?) ON CONFLICT(event_id) DO UPDATE SET lead_minutes = excluded.lead_minutes, "
        "updated_at = excluded.updated_at, event_start = MAX(event_start, excluded.event_start)",
        {eventId, SQLValue(reminder.minutes()), seconds(eventStart), seconds(m_clock->now())});
}

void EmailStore::deleteEventReminderOverride(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM event_reminder_overrides WHERE event_id = ?", {eventId});
}

std::optional<EventReminderOverride> EmailStore::eventReminderOverride(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    const Rows rows =
        query("SELECT lead_minutes FROM event_reminder_overrides WHERE event_id = ? LIMIT 1", {eventId});
    if (rows.isEmpty())
        return std::nullopt;
    return reminderFrom(rows.first().value(QStringLiteral("lead_minutes")));
}

QHash<QString, EventReminderOverride> EmailStore::eventReminderOverrides()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, EventReminderOverride> overrides;
    for (const Row &row : query("SELECT event_id, lead_minutes FROM event_reminder_overrides")) {
        if (const std::optional<QString> key = row.value(QStringLiteral("event_id")).textValue())
            overrides.insert(*key, reminderFrom(row.value(QStringLiteral("lead_minutes"))));
    }
    return overrides;
}

void EmailStore::touchEventReminderOverrides(const QHash<QString, QDateTime> &eventStarts)
{
    std::lock_guard lock(m_mutex);
    for (auto it = eventStarts.constBegin(); it != eventStarts.constEnd(); ++it) {
        run("UPDATE event_reminder_overrides SET event_start = MAX(event_start, ?) WHERE event_id = ?",
            {seconds(it.value()), it.key()});
    }
}

void EmailStore::pruneEventReminderOverrides(const QDateTime &startedBefore)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM event_reminder_overrides WHERE event_start < ?", {seconds(startedBefore)});
}
