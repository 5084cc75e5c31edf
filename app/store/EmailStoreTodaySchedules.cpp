// Calendar blocks made for tasks on the Today page, kept from the moment
// their event exists until the task row is linked to it, so that a block
// whose link was never written (a quit, a failed write) can be finished later.
#include "store/EmailStore.h"

#include "domain/Localized.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

TodayPendingTaskSchedule EmailStore::pendingTodayTaskScheduleFromRow(const Row &row)
{
    const std::optional<QString> payload = RowCells::optionalText(row, "payload");
    if (!payload)
        throw StoreError::sqlite(localized(QStringLiteral("The saved calendar block could not be read.")));
    const TodayPendingTaskSchedule schedule = TodayPendingTaskSchedule::decode(payload->toUtf8());
    if (RowCells::optionalText(row, "todo_id") != schedule.todoID
        || RowCells::optionalText(row, "event_id") != schedule.eventID)
        throw StoreError::sqlite(localized(QStringLiteral("The saved calendar block does not match its task.")));
    return schedule;
}

std::optional<TodayPendingTaskSchedule> EmailStore::pendingTodayTaskSchedule(const QString &todoID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows =
        query("SELECT todo_id, event_id, payload FROM today_pending_task_schedules WHERE todo_id = ?", {todoID});
    if (rows.isEmpty())
        return std::nullopt;
    return pendingTodayTaskScheduleFromRow(rows.first());
}

QList<TodayPendingTaskSchedule> EmailStore::pendingTodayTaskSchedules()
{
    std::lock_guard lock(m_mutex);
    QList<TodayPendingTaskSchedule> schedules;
    for (const Row &row : query("SELECT todo_id, event_id, payload FROM today_pending_task_schedules ORDER BY todo_id"))
        schedules.append(pendingTodayTaskScheduleFromRow(row));
    return schedules;
}

void EmailStore::savePendingTodayTaskSchedule(const TodayPendingTaskSchedule &schedule)
{
    std::lock_guard lock(m_mutex);
    QByteArray json;
    if (!schedule.encode(json))
        throw StoreError::sqlite(localized(QStringLiteral("The calendar block could not be saved.")));
    inTransaction([&] {
        const std::optional<TodayPendingTaskSchedule> pending = pendingTodayTaskSchedule(schedule.todoID);
        if (pending && pending->eventID != schedule.eventID)
            throw TodayTaskSchedulingError(TodayTaskSchedulingError::Kind::taskChanged);
        run("INSERT INTO today_pending_task_schedules (todo_id, event_id, payload) VALUES (?, ?, ?) "
            "ON CONFLICT(todo_id) DO UPDATE SET payload = excluded.payload",
            {schedule.todoID, schedule.eventID, QString::fromUtf8(json)});
        // The task is the user's from now on; updated_at is left for the link.
        run("UPDATE todos SET user_modified = 1 WHERE id = ?", {schedule.todoID});
    });
}

void EmailStore::finishPendingTodayTaskSchedule(const TodayPendingTaskSchedule &schedule)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const auto taskChanged = [] { return TodayTaskSchedulingError(TodayTaskSchedulingError::Kind::taskChanged); };
        const std::optional<TodayPendingTaskSchedule> pending = pendingTodayTaskSchedule(schedule.todoID);
        if (pending && pending->eventID != schedule.eventID)
            throw taskChanged();
        const Rows task = query("SELECT status, event_id FROM todos WHERE id = ?", {schedule.todoID});
        if (task.isEmpty())
            throw taskChanged();
        const std::optional<QString> linkedEvent = RowCells::optionalText(task.first(), "event_id");
        if (linkedEvent != schedule.eventID) {
            // Only an open task without an event may be linked: one completed,
            // dismissed, parked or linked elsewhere meanwhile is not.
            if (RowCells::optionalText(task.first(), "status") != u"open" || linkedEvent)
                throw taskChanged();
            run("UPDATE todos SET event_id = ?, event_title = ?, event_start = ?, event_end = ?, "
                "event_is_all_day = ?, user_modified = 1, updated_at = ? WHERE id = ?",
                {schedule.eventID, schedule.title, seconds(schedule.start), seconds(schedule.end), schedule.isAllDay,
                 seconds(m_clock->now()), schedule.todoID});
        }
        run("DELETE FROM today_pending_task_schedules WHERE todo_id = ? AND event_id = ?",
            {schedule.todoID, schedule.eventID});
    });
}
