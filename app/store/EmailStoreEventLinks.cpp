// Links from tasks and mails to calendar events. Events are not stored, so
// both keep a copy of the event's title and times for the views between
// agenda refreshes.
#include "store/EmailStore.h"

#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

SQLValue validSecondsOrNull(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? SQLValue(seconds(*time)) : SQLValue::null();
}

EventMailLink eventMailLink(const EmailStore::Row &row)
{
    EventMailLink link;
    link.eventId = RowCells::text(row, "event_id");
    link.emailId = RowCells::text(row, "email_id");
    link.eventTitle = RowCells::text(row, "event_title");
    link.eventStart = date(row, "event_start");
    link.eventEnd = date(row, "event_end");
    if (const std::optional<qint64> allDay = integer(row, "event_is_all_day"))
        link.eventIsAllDay = *allDay != 0;
    return link;
}

QList<EventMailLink> eventMailLinks(const EmailStore::Rows &rows)
{
    QList<EventMailLink> links;
    for (const EmailStore::Row &row : rows)
        links.append(eventMailLink(row));
    return links;
}

} // namespace

void EmailStore::refreshEventLinkCaches(const QList<AgendaEvent> &events)
{
    std::lock_guard lock(m_mutex);
    const double now = seconds(m_clock->now());
    inTransaction([&] {
        for (const AgendaEvent &event : events) {
            // Only the mail account's calendar: links may point at Google
            // events too, whose ids another source could repeat.
            if (event.source != CalendarSource::exchange)
                continue;
            const SQLValue start = validSecondsOrNull(event.start);
            const SQLValue end = validSecondsOrNull(event.end);
            // A cache, not an edit: the task's updated_at and user_modified stay.
            run("UPDATE todos SET event_title = ?, event_start = ?, event_end = ?, event_is_all_day = ? "
                "WHERE event_id = ?",
                {event.subject, start, end, event.isAllDay, event.id});
            run("UPDATE event_email_links SET event_title = ?, event_start = ?, event_end = ?, event_is_all_day = ?, "
                "updated_at = ? WHERE event_id = ?",
                {event.subject, start, end, event.isAllDay, now, event.id});
        }
    });
}

QList<EventMailLink> EmailStore::eventMailLinksForEvent(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    return eventMailLinks(query("SELECT * FROM event_email_links WHERE event_id = ? ORDER BY created_at, email_id",
                                {eventId}));
}

QList<EventMailLink> EmailStore::eventMailLinksForEmail(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    const double now = seconds(m_clock->now());
    return eventMailLinks(query("SELECT * FROM event_email_links WHERE email_id = ? ORDER BY "
                                "CASE WHEN event_start IS NULL THEN 2 WHEN event_start >= ? THEN 0 ELSE 1 END, "
                                "CASE WHEN event_start >= ? THEN event_start END ASC, "
                                "CASE WHEN event_start < ? THEN event_start END DESC, "
                                "created_at, event_id",
                                {emailId, now, now, now}));
}

void EmailStore::clearEventLinks(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    const double now = seconds(m_clock->now());
    inTransaction([&] {
        run("UPDATE todos SET event_id = NULL, event_title = NULL, event_start = NULL, event_end = NULL, "
            "event_is_all_day = NULL, user_modified = 1, updated_at = ? WHERE event_id = ?",
            {now, eventId});
        run("DELETE FROM event_email_links WHERE event_id = ?", {eventId});
    });
}

QList<TodoItem> EmailStore::todosLinkedTo(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(m_clock->now(), false);
    QList<TodoItem> result;
    for (const Row &row : query(QByteArray(TaskConditions::rowSelect)
                                    + " WHERE t.event_id = ? AND t.status IN ('open', 'completed') AND "
                                    + TaskConditions::sourceNotBlocked
                                    + " ORDER BY t.status = 'open' DESC, t.priority_score DESC, "
                                      "COALESCE(t.completed_at, t.updated_at, t.created_at) DESC",
                                {eventId}))
        result.append(todo(row));
    return result;
}

QHash<QString, qint64> EmailStore::openTodoCountsByEvent()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, qint64> counts;
    for (const Row &row : query(QByteArray("SELECT t.event_id, COUNT(*) AS n FROM todos t "
                                           "WHERE t.status = 'open' AND t.event_id IS NOT NULL AND ")
                                + TaskConditions::sourceNotBlocked + " GROUP BY t.event_id")) {
        const std::optional<QString> eventId = RowCells::optionalText(row, "event_id");
        const std::optional<qint64> count = integer(row, "n");
        if (eventId && count)
            counts.insert(*eventId, *count);
    }
    return counts;
}

QList<TodoItem> EmailStore::openTodosWithDeadlinesIn(const QDateTime &start, const QDateTime &end)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(m_clock->now(), false);
    QList<TodoItem> result;
    for (const Row &row : query(QByteArray(TaskConditions::rowSelect)
                                    + " WHERE t.status = 'open' AND t.deadline_kind IN ('explicit', 'implied') AND "
                                    + TaskConditions::acceptedOnly
                                    + " AND t.deadline_date >= ? AND t.deadline_date < ? AND "
                                    + TaskConditions::sourceNotBlocked + " ORDER BY t.priority_score DESC",
                                {seconds(start), seconds(end)}))
        result.append(todo(row));
    return result;
}
