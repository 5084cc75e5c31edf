// Comments on private tasks and on the mail they came from.
#include "store/EmailStore.h"

#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

TodoComment comment(const EmailStore::Row &row, qint64 id)
{
    return {id, RowCells::text(row, "email_id"), RowCells::optionalText(row, "todo_id"), RowCells::text(row, "text"),
            date(row, "created_at")};
}

} // namespace

QString EmailStore::addComment(const QString &emailId, const std::optional<QString> &todoId, const QString &text,
                               const TodoFeedbackRecord &feedback)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    return inTransaction([&] {
        QString resolved;
        if (!emailId.isEmpty()) {
            const std::optional<QString> current = currentEmailId(emailId);
            if (!current)
                throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
            resolved = *current;
        }
        run("INSERT INTO comments (email_id, todo_id, text, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
            {resolved, todoId, text, seconds(now), seconds(now)});
        TodoFeedbackRecord recorded = feedback;
        recorded.emailId = resolved;
        recordFeedbackRow(todoId, recorded, now);
        return resolved;
    });
}

QList<TodoComment> EmailStore::comments(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    QString resolved;
    if (!emailId.isEmpty()) {
        const std::optional<QString> current = currentEmailId(emailId);
        if (!current)
            throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
        resolved = *current;
    }
    QList<TodoComment> result;
    for (const Row &row : query("SELECT id, email_id, todo_id, text, created_at FROM comments WHERE email_id = ? "
                                "ORDER BY created_at ASC, id ASC",
                                {resolved})) {
        if (const std::optional<qint64> id = integer(row, "id"))
            result.append(comment(row, *id));
    }
    return result;
}

void EmailStore::updateComment(qint64 id, const QString &text)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE comments SET text = ?, updated_at = ? WHERE id = ?", {text, seconds(m_clock->now()), id});
}

void EmailStore::deleteComment(qint64 id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM comments WHERE id = ?", {id});
}
