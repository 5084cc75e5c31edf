// The private task board: user-made columns, tasks placed in them and their
// hand-arranged order.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/TaskRowValues.h"

#include <limits>

using namespace TaskRowValues;

namespace {

std::optional<int> position(const EmailStore::Row &row, const char *column)
{
    const std::optional<qint64> value = integer(row, column);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// The stored project link of a move: the given link's JSON, or (flag 0) the
// task's own. Bound as the flag and the text, in that order.
EmailStore::Parameters projectLinkValues(const std::optional<TodoProjectLink> &link)
{
    return {link.has_value(), link ? SQLValue(link->encoded()) : SQLValue::null()};
}

} // namespace

QList<TodoColumn> EmailStore::todoColumns()
{
    std::lock_guard lock(m_mutex);
    QList<TodoColumn> columns;
    for (const Row &row : query("SELECT id, name, position FROM todo_columns ORDER BY position, created_at")) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        if (!id)
            continue;
        columns.append({*id, RowCells::text(row, "name"), position(row, "position").value_or(0)});
    }
    return columns;
}

void EmailStore::addTodoColumn(const QString &name)
{
    std::lock_guard lock(m_mutex);
    // One statement, so that two connections adding at once never take the
    // same place.
    run("INSERT INTO todo_columns (id, name, position, created_at) "
        "SELECT ?, ?, COALESCE(MAX(position), -1) + 1, ? FROM todo_columns",
        {UuidText::write(QUuid::createUuid()), name, seconds(m_clock->now())});
}

void EmailStore::renameTodoColumn(const QString &id, const QString &name)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE todo_columns SET name = ? WHERE id = ?", {name, id});
}

QList<EmailStore::TodoColumnMember> EmailStore::deleteTodoColumn(const QString &id)
{
    std::lock_guard lock(m_mutex);
    // The members are read inside the transaction, so a task another
    // connection moves into the column meanwhile is not lost to the undo.
    return inTransaction([&] {
        QList<TodoColumnMember> members;
        for (const Row &row : query("SELECT id, board_position FROM todos WHERE column_id = ?", {id})) {
            if (const std::optional<QString> todoId = RowCells::optionalText(row, "id"))
                members.append({*todoId, position(row, "board_position")});
        }
        run("DELETE FROM todo_columns WHERE id = ?", {id});
        run("UPDATE todos SET column_id = NULL, board_position = NULL WHERE column_id = ?", {id});
        return members;
    });
}

void EmailStore::restoreTodoColumn(const TodoColumn &column, const QList<TodoColumnMember> &members)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        run("INSERT OR REPLACE INTO todo_columns (id, name, position, created_at) VALUES (?, ?, ?, ?)",
            {column.id, column.name, column.position, seconds(m_clock->now())});
        for (const TodoColumnMember &member : members) {
            run("UPDATE todos SET column_id = ?, board_position = ? WHERE id = ?",
                {column.id, member.position, member.todoId});
        }
    });
}

void EmailStore::setTodoColumnOrder(const QStringList &ids)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        for (qsizetype i = 0; i < ids.size(); ++i)
            run("UPDATE todo_columns SET position = ? WHERE id = ?", {i, ids.at(i)});
    });
}

void EmailStore::setTodoColumn(const QString &todoId, const std::optional<QString> &columnId,
                               const std::optional<TodoProjectLink> &projectLink)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        if (projectLink)
            validateTodoProjectLink(*projectLink);
        run("UPDATE todos SET column_id = ?, board_position = NULL, "
            "project_link = CASE WHEN ? = 1 THEN ? ELSE project_link END, user_modified = 1, updated_at = ? "
            "WHERE id = ?",
            Parameters{columnId} + projectLinkValues(projectLink) + Parameters{seconds(m_clock->now()), todoId});
    });
}

void EmailStore::setTodoBoardOrder(const std::optional<QString> &columnId, const QStringList &ids,
                                   const QString &draggedId, const std::optional<TodoProjectLink> &projectLink)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        if (projectLink)
            validateTodoProjectLink(*projectLink);
        for (qsizetype i = 0; i < ids.size(); ++i)
            run("UPDATE todos SET board_position = ? WHERE id = ?", {i, ids.at(i)});
        run("UPDATE todos SET column_id = ?, project_link = CASE WHEN ? = 1 THEN ? ELSE project_link END, "
            "user_modified = 1, updated_at = ? WHERE id = ?",
            Parameters{columnId} + projectLinkValues(projectLink) + Parameters{seconds(m_clock->now()), draggedId});
    });
}

void EmailStore::clearTodoBoardOrder(const std::optional<QString> &columnId)
{
    std::lock_guard lock(m_mutex);
    if (columnId)
        run("UPDATE todos SET board_position = NULL WHERE column_id = ?", {*columnId});
    else
        run("UPDATE todos SET board_position = NULL WHERE column_id IS NULL");
}
