// Receipts of shared task assignments (team_task_assignment_notifications):
// observing pulled pages, the history floor and taking pending notices.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kHistoryFloorKey = QStringLiteral("team-tasks-assignment-history-floor");

// A receipt r still stands: its task is assigned to its member, open and not
// archived, and its operation is the applied winner of "assigneeMemberId",
// authored by someone else.
#define TEAM_ASSIGNMENT_CURRENT(alias)                                                                           \
    "EXISTS (SELECT 1 FROM team_tasks t "                                                                        \
    "JOIN team_task_field_versions v ON v.task_id = t.id AND v.field = 'assigneeMemberId' "                      \
    "JOIN team_task_operations o ON o.op_id = v.op_id "                                                          \
    "WHERE t.id = " alias ".task_id AND t.assignee_member_id = " alias ".member_id AND t.archived = 0 "           \
    "AND t.status != 'completed' AND v.op_id = " alias ".op_id AND o.applied = 1 "                               \
    "AND o.author_member_id != " alias ".member_id)"

} // namespace

TeamTaskAssignmentObservation EmailStore::teamBeginTaskAssignmentObservation(const QList<TeamTaskMutation> &mutations,
                                                                             const QString &memberID)
{
    std::lock_guard lock(m_mutex);
    TeamTaskAssignmentObservation observation;
    if (!TeamTaskFields::validIdentifier(memberID))
        return observation;
    const double now = Json::secondsSince1970(m_clock->now());
    for (const TeamTaskMutation &mutation : mutations) {
        if (!mutation.isValid() || !mutation.fields.contains(TeamTaskField::assigneeMemberID))
            continue;
        if (!observation.before.contains(mutation.itemID)) {
            const Rows task = query("SELECT assignee_member_id FROM team_tasks WHERE id = ?", {mutation.itemID});
            observation.before.insert(mutation.itemID, RowCells::text(task.value(0), "assignee_member_id"));
        }
        run("INSERT OR IGNORE INTO team_task_assignment_notifications (member_id, op_id, task_id, pending, "
            "observed_at) VALUES (?, ?, ?, 0, ?)",
            {memberID, mutation.opID, mutation.itemID, now});
        if (sqlite3_changes(m_db.get()) == 1)
            observation.newlySeen.insert(mutation.opID);
    }
    return observation;
}

void EmailStore::teamFinishTaskAssignmentObservation(const TeamTaskAssignmentObservation &observation,
                                                     const std::optional<TeamTaskAssignmentNotificationContext> &context,
                                                     const QString &memberID)
{
    std::lock_guard lock(m_mutex);
    if (!context || context->memberID != memberID || !TeamTaskFields::validIdentifier(memberID)
        || context->notifiableOpIDs.isEmpty() || observation.newlySeen.isEmpty())
        return;
    for (auto it = observation.before.begin(); it != observation.before.end(); ++it) {
        if (it.value() == memberID)
            continue; // the task was this member's already
        const Rows winner = query("SELECT v.op_id, o.author_member_id FROM team_tasks t "
                                  "JOIN team_task_field_versions v ON v.task_id = t.id AND v.field = 'assigneeMemberId' "
                                  "JOIN team_task_operations o ON o.op_id = v.op_id AND o.applied = 1 "
                                  "WHERE t.id = ? AND t.assignee_member_id = ? AND t.archived = 0 "
                                  "AND t.status != 'completed'",
                                  {it.key(), memberID});
        if (winner.isEmpty())
            continue;
        const QString opID = RowCells::text(winner.first(), "op_id");
        if (RowCells::text(winner.first(), "author_member_id") == memberID)
            continue; // assigned to themself
        if (observation.newlySeen.contains(opID) && context->notifiableOpIDs.contains(opID))
            run("UPDATE team_task_assignment_notifications SET pending = 1 "
                "WHERE member_id = ? AND op_id = ? AND task_id = ?",
                {memberID, opID, it.key()});
    }
}

std::optional<qint64> EmailStore::teamTaskAssignmentHistoryFloor(std::optional<qint64> initialHead)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&]() -> std::optional<qint64> {
        if (initialHead && *initialHead >= 0)
            run("INSERT OR IGNORE INTO team_sync_meta (key, value) VALUES (?, ?)",
                {kHistoryFloorKey, QString::number(*initialHead)});
        const Rows rows = query("SELECT value FROM team_sync_meta WHERE key = ?", {kHistoryFloorKey});
        const QString text = RowCells::text(rows.value(0), "value");
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 floor = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(floor) : std::nullopt;
    });
}

QList<TeamTaskAssignmentNotification> EmailStore::teamTakeTaskAssignmentNotifications(const QString &memberID,
                                                                                       int limit)
{
    std::lock_guard lock(m_mutex);
    if (!TeamTaskFields::validIdentifier(memberID) || limit < 1)
        return {};
    return inTransaction([&] {
        run("UPDATE team_task_assignment_notifications SET pending = 0 WHERE member_id = ? AND pending = 1 "
            "AND NOT " TEAM_ASSIGNMENT_CURRENT("team_task_assignment_notifications"),
            {memberID});
        const Rows rows = query("SELECT r.op_id, r.task_id, t.title, o.author_member_id "
                                "FROM team_task_assignment_notifications r "
                                "JOIN team_tasks t ON t.id = r.task_id "
                                "JOIN team_task_operations o ON o.op_id = r.op_id "
                                "WHERE r.member_id = ? AND r.pending = 1 AND " TEAM_ASSIGNMENT_CURRENT("r") " "
                                "ORDER BY r.observed_at, r.op_id LIMIT ?",
                                {memberID, qint64(std::min(limit, teamTaskAssignmentTakeLimit))});
        QList<TeamTaskAssignmentNotification> notifications;
        for (const Row &row : rows) {
            const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
            const std::optional<QString> taskID = RowCells::optionalText(row, "task_id");
            const std::optional<QString> title = RowCells::optionalText(row, "title");
            const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
            if (!opID || !taskID || !title || !author)
                continue;
            notifications.append({*opID, *taskID, *title, *author});
            run("UPDATE team_task_assignment_notifications SET pending = 0 WHERE member_id = ? AND op_id = ?",
                {memberID, *opID});
        }
        return notifications;
    });
}
