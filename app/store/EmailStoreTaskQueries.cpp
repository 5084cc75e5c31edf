// Reading private tasks: the row reader and the task page's queries.
#include "store/EmailStore.h"

#include "domain/LocalCalendar.h"
#include "store/SqlLists.h"
#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"

#include <limits>

using namespace TaskRowValues;

namespace {

const QChar kTagSeparator(0x1F);

QByteArray joinedConditions(const QList<QByteArray> &conditions)
{
    QByteArray text;
    for (const QByteArray &condition : conditions) {
        if (!text.isEmpty())
            text += " AND ";
        text += condition;
    }
    return text;
}

void addHiddenTagExclusions(QList<QByteArray> &conditions, EmailStore::Parameters &parameters,
                            const QStringList &hiddenEmailTags)
{
    for (const QString &tag : hiddenEmailTags) {
        conditions << TaskConditions::withoutHiddenTag;
        parameters << tag;
    }
}

std::optional<int> boardPosition(const EmailStore::Row &row)
{
    const std::optional<qint64> value = integer(row, "board_position");
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

TodoItem EmailStore::todo(const Row &row)
{
    TodoItem item;
    item.id = RowCells::text(row, "id");
    item.emailId = RowCells::text(row, "email_id");
    item.summary = RowCells::text(row, "summary");
    item.assignee = RowCells::optionalText(row, "assignee").value_or(QStringLiteral("owner"));
    const std::optional<qint64> isExplicit = integer(row, "is_explicit");
    item.isExplicit = !isExplicit || *isExplicit != 0;
    item.confidence = number(row, "confidence");
    item.detection = enumValue(row, "detection", TodoDetection::todo);
    item.deadlineKind = enumValue(row, "deadline_kind", DeadlineKind::none);
    item.deadlineDate = date(row, "deadline_date");
    item.deadlineText = RowCells::text(row, "deadline_text");
    item.status = enumValue(row, "status", TodoStatus::open);
    item.priority = enumValue(row, "priority", TodoPriority::medium);
    item.priorityScore = number(row, "priority_score");
    item.priorityUserSet = RowCells::flag(row, "priority_user_set");
    item.userModified = RowCells::flag(row, "user_modified");
    item.modelJSON = RowCells::text(row, "model_json");
    item.createdAt = date(row, "created_at");
    item.completedAt = date(row, "completed_at");
    item.columnId = RowCells::optionalText(row, "column_id");
    item.boardPosition = boardPosition(row);
    item.eventId = RowCells::optionalText(row, "event_id");
    item.eventTitle = RowCells::optionalText(row, "event_title");
    item.eventStart = date(row, "event_start");
    item.eventEnd = date(row, "event_end");
    if (const std::optional<qint64> allDay = integer(row, "event_is_all_day"))
        item.eventIsAllDay = *allDay != 0;
    item.personId = RowCells::optionalText(row, "person_id");
    item.noteId = RowCells::optionalText(row, "note_id");
    item.reminderAt = date(row, "reminder_at");
    item.projectLink = TodoProjectLink::decode(RowCells::optionalText(row, "project_link"));
    item.emailSubject = RowCells::text(row, "e_subject");
    item.emailFromName = RowCells::text(row, "e_from_name");
    item.emailFromEmail = RowCells::text(row, "e_from_email");
    item.emailDate = date(row, "e_date");
    if (const std::optional<QString> tags = RowCells::optionalText(row, "e_tags"))
        item.emailTags = tags->split(kTagSeparator, Qt::SkipEmptyParts);
    return item;
}

QList<TodoItem> EmailStore::todos(TodoListScope scope, const QStringList &hiddenEmailTags, qint64 limit,
                                  const std::optional<QDateTime> &dueBefore, const QDateTime &now,
                                  const std::optional<TodoProjectLink> &projectLink, bool acceptedOnly)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(now, false);

    QList<QByteArray> conditions;
    Parameters parameters;
    switch (scope) {
    case TodoListScope::active:
        conditions << "(t.status = 'open' OR (t.status = 'completed' AND COALESCE(t.completed_at, 0) >= ?))";
        parameters << seconds(LocalCalendar::startOfDay(now));
        break;
    case TodoListScope::backlog:
        conditions << "t.status = 'backlog'";
        break;
    case TodoListScope::completed:
        conditions << "t.status = 'completed'";
        break;
    case TodoListScope::dismissed:
        conditions << "t.status IN ('dismissed', 'not_todo')";
        break;
    case TodoListScope::all:
        conditions << "1 = 1";
        break;
    }
    conditions << TaskConditions::sourceNotBlocked;
    if (acceptedOnly)
        conditions << TaskConditions::acceptedOnly;
    if (projectLink) {
        if (projectLink->kind == TodoProjectLink::Kind::none) {
            conditions << TaskConditions::withoutProject;
        } else {
            conditions << TaskConditions::inProject;
            parameters << toRaw(projectLink->kind) << projectLink->id << projectLink->serverURL
                       << projectLink->workspaceID;
        }
    }
    if (dueBefore) {
        conditions << TaskConditions::dueBefore;
        parameters << seconds(*dueBefore);
    }
    addHiddenTagExclusions(conditions, parameters, hiddenEmailTags);
    parameters << limit;

    const QByteArray order = scope == TodoListScope::active ? TaskConditions::activeOrder
                                                            : TaskConditions::historyOrder;
    QList<TodoItem> result;
    for (const Row &row : query(QByteArray(TaskConditions::rowSelect) + " WHERE " + joinedConditions(conditions)
                                    + " ORDER BY " + order + " LIMIT ?",
                                parameters))
        result.append(todo(row));
    return result;
}

QList<TodoItem> EmailStore::todayTodos(const QStringList &hiddenEmailTags, const QDateTime &now)
{
    std::lock_guard lock(m_mutex);
    const QDateTime startOfTomorrow = LocalCalendar::addDays(LocalCalendar::startOfDay(now), 1);
    if (!startOfTomorrow.isValid())
        return {};
    // A negative limit is no limit to SQLite.
    return todos(TodoListScope::active, hiddenEmailTags, -1, startOfTomorrow, now, std::nullopt, false);
}

EmailStore::TodayTodoCounts EmailStore::todayTodoCounts(const QStringList &hiddenEmailTags,
                                                        const std::optional<QDateTime> &aiSince,
                                                        const QDateTime &now)
{
    std::lock_guard lock(m_mutex);
    const QDateTime startOfTomorrow = LocalCalendar::addDays(LocalCalendar::startOfDay(now), 1);
    const QDateTime startOfDayAfter = LocalCalendar::addDays(startOfTomorrow, 1);
    if (!startOfTomorrow.isValid() || !startOfDayAfter.isValid())
        return {};

    QList<QByteArray> conditions{"t.status = 'open'", "t.deadline_date IS NOT NULL",
                                 "t.deadline_kind IN ('explicit', 'implied')", TaskConditions::acceptedOnly,
                                 TaskConditions::sourceNotBlocked};
    Parameters parameters{seconds(startOfTomorrow), seconds(startOfTomorrow), seconds(startOfDayAfter)};
    addHiddenTagExclusions(conditions, parameters, hiddenEmailTags);
    if (aiSince) {
        // A task whose mail is gone has no received date and so does not count.
        conditions << "(t.email_id = '' OR e.date_received >= ?)";
        parameters << seconds(*aiSince);
    }
    const Rows rows = query("SELECT SUM(CASE WHEN t.deadline_date < ? THEN 1 ELSE 0 END) AS due, "
                            "SUM(CASE WHEN t.deadline_date >= ? AND t.deadline_date < ? THEN 1 ELSE 0 END) "
                            "AS tomorrow "
                            "FROM todos t LEFT JOIN emails e ON e.item_id = t.email_id WHERE "
                                + joinedConditions(conditions),
                            parameters);
    if (rows.isEmpty())
        return {};
    return {integer(rows.first(), "due").value_or(0), integer(rows.first(), "tomorrow").value_or(0)};
}

std::optional<TodoItem> EmailStore::todo(const QString &id)
{
    std::lock_guard lock(m_mutex);
    refreshTodoPriorities(m_clock->now(), false);
    const Rows rows = query(QByteArray(TaskConditions::rowSelect) + " WHERE t.id = ? AND "
                                + TaskConditions::sourceNotBlocked + " LIMIT 1",
                            {id});
    if (rows.isEmpty())
        return std::nullopt;
    return todo(rows.first());
}

QList<TodoItem> EmailStore::todosWithIds(const QStringList &ids)
{
    std::lock_guard lock(m_mutex);
    if (ids.isEmpty())
        return {};
    refreshTodoPriorities(m_clock->now(), false);

    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    QHash<QString, TodoItem> byId;
    for (const QStringList &chunk : SqlLists::chunked(distinct, identifierChunkSize)) {
        const Rows rows = query(QByteArray(TaskConditions::rowSelect) + " WHERE t.id IN ("
                                    + SqlLists::placeholders(chunk.size()) + ") AND "
                                    + TaskConditions::sourceNotBlocked,
                                Parameters(chunk.cbegin(), chunk.cend()));
        for (const Row &row : rows) {
            const TodoItem item = todo(row);
            byId.insert(item.id, item);
        }
    }
    QList<TodoItem> result;
    for (const QString &id : distinct) {
        const auto found = byId.constFind(id);
        if (found != byId.cend())
            result.append(*found);
    }
    return result;
}

qint64 EmailStore::activeTodoCount(const QStringList &hiddenEmailTags)
{
    std::lock_guard lock(m_mutex);
    QList<QByteArray> conditions{"t.status = 'open'", TaskConditions::sourceNotBlocked};
    Parameters parameters;
    addHiddenTagExclusions(conditions, parameters, hiddenEmailTags);
    const Rows rows = query("SELECT COUNT(*) AS n FROM todos t WHERE " + joinedConditions(conditions), parameters);
    return rows.isEmpty() ? 0 : integer(rows.first(), "n").value_or(0);
}

EmailStore::DueTodoCounts EmailStore::dueTodoCounts(const QStringList &hiddenEmailTags)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    const QDateTime startOfToday = LocalCalendar::startOfDay(now);
    QDateTime startOfTomorrow = LocalCalendar::addDays(startOfToday, 1);
    if (!startOfTomorrow.isValid())
        startOfTomorrow = now;

    QList<QByteArray> conditions{"t.status = 'open'", "t.deadline_date IS NOT NULL",
                                 "t.deadline_kind IN ('explicit', 'implied')", TaskConditions::acceptedOnly,
                                 TaskConditions::sourceNotBlocked};
    Parameters parameters{seconds(startOfTomorrow), seconds(startOfToday)};
    addHiddenTagExclusions(conditions, parameters, hiddenEmailTags);
    const Rows rows = query("SELECT SUM(CASE WHEN t.deadline_date < ? THEN 1 ELSE 0 END) AS due, "
                            "SUM(CASE WHEN t.deadline_date < ? THEN 1 ELSE 0 END) AS overdue "
                            "FROM todos t WHERE " + joinedConditions(conditions),
                            parameters);
    if (rows.isEmpty())
        return {};
    return {integer(rows.first(), "due").value_or(0), integer(rows.first(), "overdue").value_or(0)};
}
