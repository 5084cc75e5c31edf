// The user's edits of private tasks. Each edit and the feedback row it
// leaves are one transaction, so the feedback log never records an edit that
// was rolled back.
#include "store/EmailStore.h"

#include "domain/LocalCalendar.h"
#include "store/SqlLists.h"
#include "store/TaskRowValues.h"
#include "store/TodoScoring.h"

#include <algorithm>

using namespace TaskRowValues;

namespace {

StoreError taskGone(const QString &id)
{
    return StoreError::sqlite(QStringLiteral("task ") + id + QStringLiteral(" no longer exists"));
}

// The deadline that counts for a score: a date only under a kind that has one.
std::optional<QDateTime> scoringDeadline(DeadlineKind kind, const std::optional<QDateTime> &date)
{
    if (kind == DeadlineKind::explicit_ || kind == DeadlineKind::implied)
        return date;
    return std::nullopt;
}

} // namespace

void EmailStore::mutateTodoAndRecordFeedback(const QString &id, const TodoFeedbackRecord &feedback,
                                             const std::function<void(const QDateTime &now)> &mutation)
{
    inTransaction([&] {
        const QDateTime now = m_clock->now();
        if (query("SELECT 1 FROM todos WHERE id = ?", {id}).isEmpty())
            throw taskGone(id);
        mutation(now);
        recordFeedbackRow(id, feedback, now);
    });
}

void EmailStore::updateTodoStatusRow(const QString &id, TodoStatus status, const QDateTime &now)
{
    // Setting a task aside teaches nothing, so it does not make the task the
    // user's.
    run("UPDATE todos SET status = ?, user_modified = CASE WHEN ? = 1 THEN user_modified ELSE 1 END, "
        "updated_at = ?, completed_at = ? WHERE id = ?",
        {toRaw(status), status == TodoStatus::backlog, seconds(now),
         status == TodoStatus::completed ? SQLValue(seconds(now)) : SQLValue::null(), id});
}

void EmailStore::bulkUpdateTodoStatusRows(const QStringList &ids, TodoStatus status, TodoFeedbackEvent event,
                                          const QDateTime &now)
{
    if (ids.isEmpty())
        return;
    const QByteArray list = SqlLists::placeholders(ids.size());
    const Parameters idValues(ids.cbegin(), ids.cend());
    const double nowSeconds = seconds(now);
    // Feedback first, so that it records the status before the change.
    run("INSERT INTO todo_feedback (todo_id, email_id, from_email, event, old_value, new_value, model_prediction, "
        "created_at) "
        "SELECT t.id, t.email_id, unicode_lower(COALESCE(e.from_email, '')), ?, t.status, ?, t.model_json, ? "
        "FROM todos t LEFT JOIN emails e ON e.item_id = t.email_id "
        "WHERE t.id IN (" + list + ") AND t.status IS NOT ?",
        Parameters{toRaw(event), toRaw(status), nowSeconds} + idValues + Parameters{toRaw(status)});
    run("UPDATE todos SET user_modified = CASE WHEN ? = 1 THEN user_modified ELSE 1 END, updated_at = ?, "
        "completed_at = ?, status = ? WHERE id IN (" + list + ") AND status IS NOT ?",
        Parameters{status == TodoStatus::backlog, nowSeconds,
                   status == TodoStatus::completed ? SQLValue(nowSeconds) : SQLValue::null(), toRaw(status)}
            + idValues + Parameters{toRaw(status)});
}

void EmailStore::reopenTodoRow(const QString &id, const QDateTime &now)
{
    const Rows rows = query("SELECT t.*, COALESCE((SELECT e.from_email FROM emails e WHERE e.item_id = t.email_id), "
                            "'') AS e_from_email FROM todos t WHERE t.id = ?",
                            {id});
    if (rows.isEmpty())
        return;
    const Row &row = rows.first();
    const std::optional<QString> status = RowCells::optionalText(row, "status");
    if (status == u"open")
        return;

    const TodoDetection detection = enumValue(row, "detection", TodoDetection::todo);
    const double confidence = number(row, "confidence");
    const std::optional<qint64> userModified = integer(row, "user_modified");
    if (userModified == 0 && (detection == TodoDetection::possible || confidence < 0.6)) {
        // An unconfirmed suggestion goes back among the suggestions, and its
        // mail back into the review queue.
        const QString emailId = RowCells::text(row, "email_id");
        run("UPDATE todos SET status = 'open', user_modified = 0, detection = ?, confidence = ?, updated_at = ? "
            "WHERE id = ?",
            {toRaw(detection), confidence, seconds(now), id});
        run("UPDATE emails SET triage_status = NULL, triage_at = NULL WHERE triage_status = 'skipped' AND item_id = ?",
            {emailId});
        TodoFeedbackRecord feedback;
        feedback.emailId = emailId;
        feedback.fromEmail = RowCells::text(row, "e_from_email");
        feedback.event = TodoFeedbackEvent::restored;
        feedback.oldValue = status;
        feedback.newValue = QStringLiteral("open");
        feedback.modelPrediction = RowCells::optionalText(row, "model_json");
        recordFeedbackRow(id, feedback, now);
        return;
    }
    bulkUpdateTodoStatusRows({id}, TodoStatus::open, TodoFeedbackEvent::restored, now);
}

void EmailStore::updateTodoSummaryRow(const QString &id, const QString &summary, const QDateTime &now)
{
    run("UPDATE todos SET summary = ?, user_modified = 1, updated_at = ? WHERE id = ?", {summary, seconds(now), id});
}

void EmailStore::updateTodoPriorityRow(const QString &id, TodoPriority priority, const QDateTime &now)
{
    const Rows rows = query("SELECT deadline_kind, deadline_date FROM todos WHERE id = ?", {id});
    if (rows.isEmpty())
        throw taskGone(id);
    const DeadlineKind kind = enumValue(rows.first(), "deadline_kind", DeadlineKind::none);
    const double score = userPriorityScore(priority, scoringDeadline(kind, date(rows.first(), "deadline_date")), now);
    run("UPDATE todos SET priority = ?, priority_score = ?, priority_user_set = 1, priority_scored_at = ?, "
        "user_modified = 1, updated_at = ? WHERE id = ?",
        {toRaw(priority), score, seconds(now), seconds(now), id});
}

void EmailStore::updateTodoDeadlineRow(const QString &id, const std::optional<QDateTime> &date, DeadlineKind kind,
                                       const QString &text, const QDateTime &now)
{
    const Rows rows = query("SELECT t.*, (SELECT MAX(f.created_at) FROM todo_feedback f WHERE f.todo_id = t.id "
                            "AND f.event = 'deadline_changed') AS deadline_edited_at FROM todos t WHERE t.id = ?",
                            {id});
    if (rows.isEmpty())
        throw taskGone(id);
    const Row &row = rows.first();
    const double base = todoPriorityBase(row, now);
    TodoPriority priority = enumValue(row, "priority", TodoPriority::medium);
    double score = 0.0;
    if (integer(row, "priority_user_set") == 1) {
        score = userPriorityScore(priority, scoringDeadline(kind, date), now);
    } else {
        score = std::clamp(base + TodoScoring::deadlineAdjustment(kind, date, now), 0.0, 1.0);
        priority = TodoScoring::priorityForScore(score);
    }
    const std::optional<QDateTime> reminder =
        reminderFollowingDeadline(TaskRowValues::date(row, "reminder_at"), TaskRowValues::date(row, "deadline_date"),
                                  date, now);
    run("UPDATE todos SET deadline_date = ?, deadline_kind = ?, deadline_text = ?, priority = ?, priority_score = ?, "
        "priority_base_score = ?, priority_scored_at = ?, reminder_at = ?, user_modified = 1, updated_at = ? "
        "WHERE id = ?",
        {date ? SQLValue(seconds(*date)) : SQLValue::null(), toRaw(kind), text, toRaw(priority), score, base,
         seconds(now), reminder ? SQLValue(seconds(*reminder)) : SQLValue::null(), seconds(now), id});
}

void EmailStore::confirmTodoRow(const QString &id, const QDateTime &now)
{
    run("UPDATE todos SET detection = 'todo', confidence = MAX(confidence, 0.9), user_modified = 1, updated_at = ? "
        "WHERE id = ?",
        {seconds(now), id});
}

void EmailStore::updateTodoStatus(const QString &id, TodoStatus status, const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    mutateTodoAndRecordFeedback(id, feedback, [&](const QDateTime &now) { updateTodoStatusRow(id, status, now); });
}

void EmailStore::bulkUpdateTodoStatus(const QStringList &ids, TodoStatus status, TodoFeedbackEvent event,
                                      const QList<SuggestionRestoreMutation> &restoring)
{
    std::lock_guard lock(m_mutex);
    if (ids.isEmpty() && restoring.isEmpty())
        return;
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        QSet<QString> restored;
        for (const SuggestionRestoreMutation &record : restoring) {
            reopenTodoRow(record.id, now);
            restored.insert(record.id);
        }
        QStringList changed;
        QSet<QString> seen;
        for (const QString &id : ids) {
            if (!restored.contains(id) && !seen.contains(id)) {
                seen.insert(id);
                changed.append(id);
            }
        }
        for (const QStringList &chunk : SqlLists::chunked(changed, identifierChunkSize))
            bulkUpdateTodoStatusRows(chunk, status, event, now);
    });
}

void EmailStore::reopenTodo(const QString &id)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] { reopenTodoRow(id, now); });
}

void EmailStore::updateTodoSummary(const QString &id, const QString &summary, const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    mutateTodoAndRecordFeedback(id, feedback,
                                [&](const QDateTime &now) { updateTodoSummaryRow(id, summary, now); });
}

void EmailStore::updateTodoPriority(const QString &id, TodoPriority priority, const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    mutateTodoAndRecordFeedback(id, feedback,
                                [&](const QDateTime &now) { updateTodoPriorityRow(id, priority, now); });
}

void EmailStore::bulkUpdateTodoPriorities(const QList<TodoPriorityMutation> &mutations)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const QDateTime now = m_clock->now();
        for (const TodoPriorityMutation &mutation : mutations) {
            if (query("SELECT 1 FROM todos WHERE id = ?", {mutation.id}).isEmpty())
                continue;
            updateTodoPriorityRow(mutation.id, mutation.priority, now);
            recordFeedbackRow(mutation.id, mutation.feedback, now);
        }
    });
}

void EmailStore::updateTodoDeadline(const QString &id, const std::optional<QDateTime> &date, DeadlineKind kind,
                                    const QString &text, const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    mutateTodoAndRecordFeedback(id, feedback, [&](const QDateTime &now) {
        updateTodoDeadlineRow(id, date, kind, text, now);
    });
}

void EmailStore::bulkUpdateTodoDeadlines(const QList<TodoDeadlineMutation> &mutations)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const QDateTime now = m_clock->now();
        for (const TodoDeadlineMutation &mutation : mutations) {
            if (query("SELECT 1 FROM todos WHERE id = ?", {mutation.id}).isEmpty())
                continue;
            updateTodoDeadlineRow(mutation.id, mutation.date, mutation.kind, mutation.text, now);
            recordFeedbackRow(mutation.id, mutation.feedback, now);
        }
    });
}

void EmailStore::confirmTodo(const QString &id, const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    mutateTodoAndRecordFeedback(id, feedback, [&](const QDateTime &now) { confirmTodoRow(id, now); });
}

void EmailStore::updateTodoReminder(const QString &id, const std::optional<QDateTime> &reminderAt)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE todos SET reminder_at = ? WHERE id = ?",
        {reminderAt ? SQLValue(seconds(*reminderAt)) : SQLValue::null(), id});
}

std::optional<QDateTime> EmailStore::reminderFollowingDeadline(const std::optional<QDateTime> &reminderAt,
                                                               const std::optional<QDateTime> &oldDeadline,
                                                               const std::optional<QDateTime> &newDeadline,
                                                               const QDateTime &now)
{
    if (!reminderAt || !oldDeadline || !newDeadline)
        return reminderAt;
    if (!reminderAt->isValid() || !oldDeadline->isValid() || !newDeadline->isValid())
        return reminderAt;
    const QDate oldDay = LocalCalendar::dayOf(*oldDeadline);
    if (oldDay == LocalCalendar::dayOf(*newDeadline))
        return reminderAt;
    const qint64 lead = LocalCalendar::dayOf(*reminderAt).daysTo(oldDay);
    if (lead < 0)
        return reminderAt; // the reminder came after the deadline's day
    const QDate day = LocalCalendar::dayOf(*newDeadline).addDays(-lead);
    if (!day.isValid())
        return reminderAt;
    const QTime reminderTime = reminderAt->toLocalTime().time();
    QDateTime moved = LocalCalendar::place(day, QTime(reminderTime.hour(), reminderTime.minute()));
    if (!moved.isValid())
        moved = LocalCalendar::place(day, QTime(0, 0));
    // A reminder moved into the past is cleared rather than fired at once.
    if (moved.isValid() && moved > now)
        return moved;
    return std::nullopt;
}
