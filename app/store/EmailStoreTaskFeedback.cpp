// The feedback log of the user's reactions to tasks and triaged mail, the
// per-sender statistics read from it, and the reminders due to be scheduled.
#include "store/EmailStore.h"

#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

qint64 EmailStore::recordFeedbackRow(const std::optional<QString> &todoId, const TodoFeedbackRecord &feedback,
                                     const QDateTime &now)
{
    QString emailId;
    if (!feedback.emailId.isEmpty()) {
        const std::optional<QString> current = currentEmailId(feedback.emailId);
        if (!current)
            throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
        emailId = *current;
    }

    QList<qint64> reversed;
    if (feedback.event != TodoFeedbackEvent::restored || feedback.reversesFeedbackIds) {
        reversed = feedback.reversesFeedbackIds.value_or(QList<qint64>());
    } else if (feedback.oldValue != u"backlog") {
        // A restore cancels the latest verdict on the same task (or, without
        // a task, on the same mail), unless that was itself a restore or a
        // move to the backlog. A task back from the backlog cancels nothing.
        const Rows latest =
            todoId ? query("SELECT id, event FROM todo_feedback WHERE todo_id = ? AND event IN ('confirmed', "
                           "'completed', 'not_todo', 'dismissed', 'restored', 'moved_to_backlog') "
                           "ORDER BY id DESC LIMIT 1",
                           {*todoId})
                   : query("SELECT id, event FROM todo_feedback WHERE todo_id IS NULL AND email_id = ? AND event IN "
                           "('triage_todo', 'triage_hidden', 'triage_spam', 'triage_later', 'triage_skipped', "
                           "'restored') ORDER BY id DESC LIMIT 1",
                           {emailId});
        if (!latest.isEmpty()) {
            const QString event = RowCells::text(latest.first(), "event");
            const std::optional<qint64> id = integer(latest.first(), "id");
            if (id && event != u"restored" && event != u"moved_to_backlog")
                reversed.append(*id);
        }
    }

    run("INSERT INTO todo_feedback (todo_id, email_id, from_email, event, old_value, new_value, model_prediction, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {todoId, emailId, feedback.fromEmail.toLower(), toRaw(feedback.event), feedback.oldValue, feedback.newValue,
         feedback.modelPrediction, seconds(now)});
    const qint64 newId = sqlite3_last_insert_rowid(m_db.get());

    // Only an existing, older row can be cancelled, and only once.
    QSet<qint64> seen;
    for (const qint64 id : std::as_const(reversed)) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        run("INSERT OR IGNORE INTO todo_feedback_reversals (feedback_id, reversed_by) "
            "SELECT id, ? FROM todo_feedback WHERE id = ? AND id < ?",
            {newId, id, newId});
    }
    return newId;
}

QHash<QString, EmailStore::SenderFeedbackCounts> EmailStore::senderFeedbackStats()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, SenderFeedbackCounts> stats;
    for (const Row &row : query("SELECT f.from_email, "
                                "SUM(CASE WHEN f.event IN ('not_todo', 'dismissed', 'priority_lowered') "
                                "THEN 1 ELSE 0 END) AS neg, "
                                "SUM(CASE WHEN f.event IN ('confirmed', 'completed', 'priority_raised') "
                                "THEN 1 ELSE 0 END) AS pos "
                                "FROM todo_feedback f WHERE f.from_email != '' AND NOT EXISTS "
                                "(SELECT 1 FROM todo_feedback_reversals r WHERE r.feedback_id = f.id) "
                                "GROUP BY f.from_email")) {
        const std::optional<QString> sender = RowCells::optionalText(row, "from_email");
        if (!sender)
            continue;
        stats.insert(*sender, {integer(row, "neg").value_or(0), integer(row, "pos").value_or(0)});
    }
    return stats;
}

QList<TodoReminderCandidate> EmailStore::todoReminderCandidates()
{
    std::lock_guard lock(m_mutex);
    QList<TodoReminderCandidate> candidates;
    for (const Row &row : query(QByteArray("SELECT t.id, t.summary, t.deadline_date, t.reminder_at FROM todos t "
                                           "WHERE t.status = 'open' AND t.reminder_at IS NOT NULL AND ")
                                + TaskConditions::sourceNotBlocked)) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        const std::optional<QDateTime> reminderAt = date(row, "reminder_at");
        if (!id || !reminderAt)
            continue;
        candidates.append({*id, RowCells::text(row, "summary"), date(row, "deadline_date"), *reminderAt});
    }
    return candidates;
}
