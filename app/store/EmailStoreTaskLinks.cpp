// What a private task points at besides its mail: a project, a person, a
// note and the tasks it blocks or waits for.
#include "store/EmailStore.h"

#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

StoreError refusal(const char *message)
{
    return StoreError::sqlite(QString::fromUtf8(message));
}

} // namespace

void EmailStore::validateTodoProjectLink(const TodoProjectLink &link)
{
    switch (link.kind) {
    case TodoProjectLink::Kind::none:
        if (!link.id.isEmpty() || !link.serverURL.isEmpty() || !link.workspaceID.isEmpty())
            throw refusal("Invalid project relationship");
        return;
    case TodoProjectLink::Kind::privateGrant:
        if (!link.serverURL.isEmpty() || !link.workspaceID.isEmpty()
            || query("SELECT 1 FROM grants WHERE id = ?", {link.id}).isEmpty())
            throw refusal("Choose an available private project");
        return;
    case TodoProjectLink::Kind::sharedProject: {
        // Only a live project of the lab workspace this account is bound to.
        const std::optional<TeamCollaborationWorkspaceBinding> binding = teamWorkspaceBinding(m_db.get());
        if (!binding || binding->serverURL != link.serverURL || binding->workspaceID != link.workspaceID)
            throw refusal("Choose an available project in the current lab");
        if (!teamSharedProjectIsLive(link.id))
            throw refusal("Choose an available project in the current lab");
        return;
    }
    case TodoProjectLink::Kind::unavailable:
        break;
    }
    throw refusal("Choose an available project");
}

void EmailStore::setTodoProject(const QString &todoID, const TodoProjectLink &link)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        validateTodoProjectLink(link);
        if (query("SELECT 1 FROM todos WHERE id = ?", {todoID}).isEmpty())
            throw refusal("This task is no longer available");
        run("UPDATE todos SET project_link = ?, user_modified = 1, updated_at = ? WHERE id = ?",
            {link.encoded(), seconds(m_clock->now()), todoID});
    });
}

QHash<QString, qint64> EmailStore::privateProjectTodoCounts()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, qint64> counts;
    const Rows rows = query(QByteArray("SELECT (CASE WHEN json_valid(t.project_link) "
                                       "THEN json_extract(t.project_link, '$.id') END) AS grant_id, COUNT(*) AS count "
                                       "FROM todos t WHERE json_valid(t.project_link) AND (CASE WHEN "
                                       "json_valid(t.project_link) THEN json_extract(t.project_link, '$.kind') END) "
                                       "= 'privateGrant' AND t.status = 'open' AND ")
                                + TaskConditions::acceptedOnly + " AND " + TaskConditions::sourceNotBlocked
                                + " GROUP BY grant_id");
    for (const Row &row : rows) {
        if (const std::optional<QString> grantId = RowCells::optionalText(row, "grant_id"))
            counts.insert(*grantId, integer(row, "count").value_or(0));
    }
    return counts;
}

void EmailStore::setTodoPerson(const QString &todoId, const std::optional<QString> &personId)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE todos SET person_id = ?, user_modified = 1, updated_at = ? WHERE id = ?",
        {personId, seconds(m_clock->now()), todoId});
}

QList<TodoItem> EmailStore::todosDelegated(const QString &personId)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(m_clock->now(), false);
    QList<TodoItem> result;
    for (const Row &row : query(QByteArray(TaskConditions::rowSelectWithoutTags)
                                    + " WHERE t.person_id = ? AND t.status = 'open' AND "
                                    + TaskConditions::sourceNotBlocked
                                    + " ORDER BY t.deadline_date IS NULL, t.deadline_date ASC, t.priority_score DESC",
                                {personId}))
        result.append(todo(row));
    return result;
}

void EmailStore::setTodoNote(const QString &todoId, const std::optional<QString> &noteId)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE todos SET note_id = ?, updated_at = ? WHERE id = ?", {noteId, seconds(m_clock->now()), todoId});
}

std::optional<TodoItem> EmailStore::todoForNote(const QString &noteId)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(m_clock->now(), false);
    const Rows rows = query(QByteArray(TaskConditions::rowSelectWithoutTags)
                                + " WHERE t.note_id = ? AND t.status IN ('open', 'backlog') "
                                  "ORDER BY t.created_at DESC LIMIT 1",
                            {noteId});
    if (rows.isEmpty())
        return std::nullopt;
    return todo(rows.first());
}

QList<TodoDependency> EmailStore::todoDependencies()
{
    std::lock_guard lock(m_mutex);
    QList<TodoDependency> dependencies;
    for (const Row &row : query("SELECT blocker_id, blocked_id FROM todo_dependencies"))
        dependencies.append({RowCells::text(row, "blocker_id"), RowCells::text(row, "blocked_id")});
    return dependencies;
}

void EmailStore::addTodoDependency(const QString &blocker, const QString &blocked)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO todo_dependencies (blocker_id, blocked_id) VALUES (?, ?) "
        "ON CONFLICT(blocker_id, blocked_id) DO NOTHING",
        {blocker, blocked});
}
