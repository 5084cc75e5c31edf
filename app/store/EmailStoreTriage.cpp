// A triage verdict on one mail of the review queue, applied whole in one
// transaction: the analysis's suggestions are settled, a task may be made,
// feedback, the triage mark and the training label are written. The result
// carries everything the undo needs.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"
#include "store/TriageLabelRows.h"

using namespace TaskRowValues;

namespace {

StoreError messageGone()
{
    return StoreError::sqlite(QStringLiteral("the message no longer exists"));
}

TodoFeedbackEvent verdictEvent(TriageStatus verdict)
{
    switch (verdict) {
    case TriageStatus::todo:
        return TodoFeedbackEvent::triageTodo;
    case TriageStatus::hidden:
        return TodoFeedbackEvent::triageHidden;
    case TriageStatus::later:
        return TodoFeedbackEvent::triageLater;
    case TriageStatus::spam:
        return TodoFeedbackEvent::triageSpam;
    case TriageStatus::skipped:
        break;
    }
    return TodoFeedbackEvent::triageSkipped;
}

} // namespace

QList<TodoItem> EmailStore::untouchedAITodos(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(m_clock->now(), false);
    QList<TodoItem> result;
    for (const Row &row : query(QByteArray(TaskConditions::rowSelect)
                                    + " WHERE t.email_id = ? AND t.status IN ('open', 'backlog') "
                                      "AND t.user_modified = 0 AND "
                                    + TaskConditions::sourceNotBlocked + " ORDER BY t.created_at ASC",
                                {emailId}))
        result.append(todo(row));
    return result;
}

QList<ResolvedSuggestion> EmailStore::reopenParkedTodos(const QString &emailId, const QString &fromEmail,
                                                        const QDateTime &now)
{
    QList<ResolvedSuggestion> reopened;
    const Rows rows = query("SELECT t.* FROM todos t WHERE t.status = 'backlog' AND (t.email_id = ?1 OR EXISTS "
                            "(SELECT 1 FROM todo_emails te WHERE te.todo_id = t.id AND te.email_id = ?1))",
                            {emailId});
    for (const Row &row : rows) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        if (!id)
            continue;
        ResolvedSuggestion suggestion;
        suggestion.id = *id;
        const QString detection = RowCells::text(row, "detection");
        suggestion.detection = detection == u"possible" ? TodoDetection::possible
                               : detection == u"none"   ? TodoDetection::none
                                                        : TodoDetection::todo;
        suggestion.confidence = RowCells::real(row, "confidence").value_or(1.0);
        suggestion.status = TodoStatus::backlog;
        suggestion.userModified = integer(row, "user_modified") == 1;
        reopened.append(suggestion);

        updateTodoStatusRow(*id, TodoStatus::open, now);
        TodoFeedbackRecord feedback;
        feedback.emailId = emailId;
        feedback.fromEmail = fromEmail;
        feedback.event = TodoFeedbackEvent::restored;
        feedback.oldValue = QStringLiteral("backlog");
        feedback.newValue = QStringLiteral("open");
        feedback.modelPrediction = RowCells::optionalText(row, "model_json");
        recordFeedbackRow(*id, feedback, now);
    }
    return reopened;
}

QStringList EmailStore::confirmedMailIds(const QString &emailId)
{
    QStringList ids;
    for (const Row &row :
         query("SELECT m.item_id FROM emails m WHERE m.item_id = ?1 OR EXISTS (SELECT 1 FROM todos t "
               "WHERE t.status IN ('open', 'backlog') "
               "AND (t.email_id = ?1 OR EXISTS (SELECT 1 FROM todo_emails te WHERE te.todo_id = t.id "
               "AND te.email_id = ?1)) "
               "AND (m.item_id = t.email_id OR EXISTS (SELECT 1 FROM todo_emails te2 WHERE te2.todo_id = t.id "
               "AND te2.email_id = m.item_id))) "
               "ORDER BY m.date_received, m.item_id",
               {emailId})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "item_id"))
            ids.append(*id);
    }
    return ids;
}

EmailStore::TriageMutationResult EmailStore::applyTriageVerdict(const QString &emailId, const QString &fromEmail,
                                                                TriageStatus verdict,
                                                                const std::optional<TriageTodoDraft> &newTodo,
                                                                const QString &trainingText)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        const QDateTime now = m_clock->now();
        const std::optional<QString> resolved = currentEmailId(emailId);
        if (!resolved)
            throw messageGone();
        const QString mailId = *resolved;
        TriageMutationResult result;
        result.emailId = mailId;

        const Rows baselineRows = query("SELECT COALESCE(MAX(id), 0) AS id FROM todo_feedback");
        const qint64 baseline = baselineRows.isEmpty() ? 0 : integer(baselineRows.first(), "id").value_or(0);

        TriageVerdictSnapshot previousMark;
        const Rows mark = query("SELECT triage_status, triage_at FROM emails WHERE item_id = ?", {mailId});
        if (!mark.isEmpty()) {
            if (const std::optional<QString> status = RowCells::optionalText(mark.first(), "triage_status"))
                previousMark.status = fromRaw<TriageStatus>(*status);
            previousMark.at = RowCells::real(mark.first(), "triage_at");
        }
        result.previousTriageVerdict = previousMark;
        if (verdict == TriageStatus::spam)
            result.previousSpamVerdict = spamVerdictSnapshot(mailId);
        else if (verdict == TriageStatus::todo || verdict == TriageStatus::hidden)
            result.previousActionVerdict = actionVerdictSnapshot(mailId);

        const QList<TodoItem> suggestions = untouchedAITodos(mailId);
        QList<ResolvedSuggestion> settled;
        for (const TodoItem &suggestion : suggestions)
            settled.append({suggestion.id, suggestion.detection, suggestion.confidence, suggestion.status, false});
        const bool hasLiveTask =
            !query("SELECT 1 FROM todos t WHERE t.status IN ('open', 'backlog') AND (t.email_id = ?1 OR EXISTS "
                   "(SELECT 1 FROM todo_emails te WHERE te.todo_id = t.id AND te.email_id = ?1)) LIMIT 1",
                   {mailId})
                 .isEmpty();

        const auto feedback = [&](TodoFeedbackEvent event, const std::optional<QString> &oldValue,
                                  const std::optional<QString> &newValue,
                                  const std::optional<QString> &modelPrediction) {
            return TodoFeedbackRecord{mailId, fromEmail, event, oldValue, newValue, modelPrediction, std::nullopt};
        };

        switch (verdict) {
        case TriageStatus::todo:
            if (!suggestions.isEmpty()) {
                for (const TodoItem &suggestion : suggestions) {
                    confirmTodoRow(suggestion.id, now);
                    if (suggestion.status == TodoStatus::backlog)
                        updateTodoStatusRow(suggestion.id, TodoStatus::open, now);
                    recordFeedbackRow(suggestion.id,
                                      feedback(TodoFeedbackEvent::confirmed, toRaw(suggestion.detection),
                                               QStringLiteral("todo"), suggestion.modelJSON),
                                      now);
                }
                result.resolvedSuggestions = settled;
            } else if (!hasLiveTask) {
                if (!newTodo)
                    throw StoreError::sqlite(QStringLiteral("a TODO triage verdict needs a task draft"));
                const QString id = UuidText::write(QUuid::createUuid());
                run("INSERT INTO todos (id, email_id, summary, assignee, is_explicit, confidence, detection, "
                    "deadline_kind, deadline_date, deadline_text, status, priority, priority_score, "
                    "priority_user_set, user_modified, model_json, created_at, updated_at, column_id, event_id, "
                    "event_title, event_start, event_end, event_is_all_day, note_id, project_link) "
                    "VALUES (?, ?, ?, 'owner', 1, 1.0, 'todo', ?, ?, '', 'open', ?, ?, 0, 1, '', ?, ?, "
                    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                    {id, mailId, newTodo->summary, newTodo->deadlineDate ? "explicit" : "none",
                     newTodo->deadlineDate ? SQLValue(seconds(*newTodo->deadlineDate)) : SQLValue::null(),
                     toRaw(newTodo->priority), newTodo->priorityScore, seconds(now), seconds(now)});
                recordFeedbackRow(id, feedback(TodoFeedbackEvent::confirmed, std::nullopt, QStringLiteral("todo"),
                                               std::nullopt),
                                  now);
                result.createdTodoId = id;
            } else {
                // Only tasks the user parked are brought back; an accepted
                // open task stays as it is.
                result.resolvedSuggestions = reopenParkedTodos(mailId, fromEmail, now);
            }
            break;
        case TriageStatus::hidden:
        case TriageStatus::spam:
            for (const TodoItem &suggestion : suggestions) {
                updateTodoStatusRow(suggestion.id, TodoStatus::notTodo, now);
                recordFeedbackRow(suggestion.id,
                                  feedback(TodoFeedbackEvent::notTodo, toRaw(suggestion.status),
                                           QStringLiteral("not_todo"), suggestion.modelJSON),
                                  now);
            }
            result.resolvedSuggestions = settled;
            break;
        case TriageStatus::later:
            break;
        case TriageStatus::skipped:
            // Parking leaves user_modified at 0: the suggestion stays the
            // analysis's and can come back.
            for (const TodoItem &suggestion : suggestions) {
                if (suggestion.status != TodoStatus::open)
                    continue;
                updateTodoStatusRow(suggestion.id, TodoStatus::backlog, now);
                recordFeedbackRow(suggestion.id,
                                  feedback(TodoFeedbackEvent::movedToBacklog, QStringLiteral("open"),
                                           QStringLiteral("backlog"), suggestion.modelJSON),
                                  now);
            }
            result.resolvedSuggestions = settled;
            break;
        }

        run("UPDATE emails SET triage_status = ?, triage_at = ? WHERE item_id = ?",
            {toRaw(verdict), seconds(now), mailId});
        recordFeedbackRow(result.createdTodoId,
                          feedback(verdictEvent(verdict), std::nullopt, toRaw(verdict), std::nullopt), now);

        switch (verdict) {
        case TriageStatus::todo:
            TriageLabelRows::setActionLabel(m_db.get(), mailId, ActionLabel::actionRequired, trainingText,
                                            seconds(now));
            break;
        case TriageStatus::hidden:
            TriageLabelRows::setActionLabel(m_db.get(), mailId, ActionLabel::noAction, trainingText, seconds(now));
            break;
        case TriageStatus::spam:
            TriageLabelRows::setSpamLabel(m_db.get(), mailId, SpamLabel::spam, trainingText, seconds(now));
            break;
        case TriageStatus::later:
        case TriageStatus::skipped:
            break;
        }

        // Only this verdict writes feedback inside its transaction.
        for (const Row &row : query("SELECT id FROM todo_feedback WHERE id > ? ORDER BY id", {baseline})) {
            if (const std::optional<qint64> id = integer(row, "id"))
                result.feedbackIds.append(*id);
        }
        if (verdict == TriageStatus::todo)
            result.confirmedEmailIds = confirmedMailIds(mailId);
        return result;
    });
}

void EmailStore::restoreSuggestion(const QString &id, TodoDetection detection, double confidence,
                                   const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    mutateTodoAndRecordFeedback(id, feedback, [&](const QDateTime &now) {
        run("UPDATE todos SET status = 'open', user_modified = 0, detection = ?, confidence = ?, updated_at = ? "
            "WHERE id = ?",
            {toRaw(detection), confidence, seconds(now), id});
        // A mail set aside comes back into the review queue with its suggestion.
        run("UPDATE emails SET triage_status = NULL, triage_at = NULL WHERE triage_status = 'skipped' "
            "AND item_id = (SELECT email_id FROM todos WHERE id = ?)",
            {id});
    });
}
