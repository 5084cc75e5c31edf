// The user's reply and new-message templates.
#include "store/EmailStore.h"

#include "store/TaskRowValues.h"

#include <limits>

using namespace TaskRowValues;

namespace {

int templatePosition(const EmailStore::Row &row)
{
    const qint64 value = integer(row, "position").value_or(0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

} // namespace

QList<ReplyTemplate> EmailStore::replyTemplates()
{
    std::lock_guard lock(m_mutex);
    QList<ReplyTemplate> templates;
    for (const Row &row : query("SELECT id, name, category, subject, body, position FROM reply_templates "
                                "ORDER BY position, name COLLATE NOCASE")) {
        templates.append({RowCells::text(row, "id"), RowCells::text(row, "name"), RowCells::text(row, "category"),
                          RowCells::text(row, "subject"), RowCells::text(row, "body"), templatePosition(row)});
    }
    return templates;
}

void EmailStore::saveReplyTemplate(const ReplyTemplate &replyTemplate)
{
    std::lock_guard lock(m_mutex);
    const double now = seconds(m_clock->now());
    run("INSERT INTO reply_templates (id, name, category, subject, body, position, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, category = excluded.category, "
        "subject = excluded.subject, body = excluded.body, position = excluded.position, "
        "updated_at = excluded.updated_at",
        {replyTemplate.id, replyTemplate.name, replyTemplate.category, replyTemplate.subject, replyTemplate.body,
         replyTemplate.position, now, now});
}

void EmailStore::deleteReplyTemplate(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM reply_templates WHERE id = ?", {id});
}
