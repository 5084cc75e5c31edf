// Shared tasks (team_tasks): the listing with sync states, the local enqueue,
// and the per-field merge with staged edits that pulled pages share.
#include "store/EmailStore.h"

#include "collab/TeamHybridClock.h"
#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/TeamRefusedInTransaction.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const char *taskColumn(TeamTaskField field)
{
    switch (field) {
    case TeamTaskField::title:
        return "title";
    case TeamTaskField::details:
        return "details";
    case TeamTaskField::assigneeMemberID:
        return "assignee_member_id";
    case TeamTaskField::dueDate:
        return "due_date";
    case TeamTaskField::status:
        return "status";
    case TeamTaskField::projectID:
        return "project_id";
    case TeamTaskField::createdAt:
        return "created_at";
    case TeamTaskField::updatedAt:
        return "updated_at";
    case TeamTaskField::archived:
        return "archived";
    }
    return "title";
}

// The column value of a normalised field value.
SQLValue storedTaskValue(TeamTaskField field, const QString &value)
{
    switch (field) {
    case TeamTaskField::createdAt:
    case TeamTaskField::updatedAt: {
        bool ok = false;
        const double millis = value.toDouble(&ok);
        return ok ? millis / 1000.0 : 0.0;
    }
    case TeamTaskField::archived:
        return qint64(value == QLatin1String("1") ? 1 : 0);
    default:
        return value;
    }
}

QJsonObject wireFields(const QMap<TeamTaskField, QString> &fields)
{
    QJsonObject object;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(toRaw(it.key()), it.value());
    return object;
}

// Compact with sorted keys: the stored identity of an operation's fields.
QString fieldsJson(const QMap<TeamTaskField, QString> &fields)
{
    return QString::fromUtf8(QJsonDocument(wireFields(fields)).toJson(QJsonDocument::Compact));
}

QDateTime fromSeconds(const std::optional<double> &seconds)
{
    return Json::fromSecondsSince1970(seconds.value_or(0));
}

std::optional<TeamTaskRegisterVersion> version(const EmailStore::Row &row, const char *hlcColumn,
                                               const char *opIDColumn)
{
    const QString hlc = RowCells::text(row, hlcColumn);
    const QString opID = RowCells::text(row, opIDColumn);
    if (hlc.isEmpty() || opID.isEmpty())
        return std::nullopt;
    return TeamTaskRegisterVersion{hlc, opID};
}

TeamTaskItem taskItem(const EmailStore::Row &row, const QString &id)
{
    const auto nonEmpty = [&](const char *column) -> std::optional<QString> {
        const QString text = RowCells::text(row, column);
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    TeamTaskItem item;
    item.id = id;
    item.title = RowCells::text(row, "title");
    item.details = RowCells::text(row, "details");
    item.assigneeMemberID = nonEmpty("assignee_member_id");
    item.dueDate = nonEmpty("due_date");
    item.status = fromRaw<TeamTaskStatus>(RowCells::text(row, "status")).value_or(TeamTaskStatus::open);
    item.projectID = nonEmpty("project_id");
    item.authorMemberID = RowCells::text(row, "author_member_id");
    item.createdAt = fromSeconds(RowCells::real(row, "created_at"));
    item.updatedAt = fromSeconds(RowCells::real(row, "updated_at"));
    item.syncState = fromRaw<TeamNoteSyncState>(RowCells::text(row, "sync_state")).value_or(TeamNoteSyncState::synced);
    // The completing operation's "updatedAt" milliseconds.
    if (const std::optional<QString> millis = RowCells::optionalText(row, "completed_millis")) {
        bool ok = false;
        const double value = millis->toDouble(&ok);
        if (ok)
            item.completedAt = Json::fromSecondsSince1970(value / 1000.0);
    }
    item.isArchived = RowCells::integer(row, "archived") == 1;
    item.statusVersion = version(row, "status_hlc", "status_op_id");
    item.projectVersion = version(row, "project_hlc", "project_op_id");
    return item;
}

} // namespace

QList<TeamTaskItem> EmailStore::teamTasks(bool includeArchived)
{
    std::lock_guard lock(m_mutex);
    static const QByteArray select =
        teamOutboxBlockedClosureSQL()
        + "SELECT t.id, t.title, t.details, t.assignee_member_id, t.due_date, t.status, t.archived, t.project_id, "
          "t.author_member_id, t.created_at, t.updated_at, "
          "sv.hlc AS status_hlc, sv.op_id AS status_op_id, pv.hlc AS project_hlc, pv.op_id AS project_op_id, "
          "CASE WHEN t.status = 'completed' THEN (SELECT CAST(json_extract(o.fields_json, '$.updatedAt') AS TEXT) "
          " FROM team_task_operations o WHERE o.op_id = sv.op_id AND o.applied = 1 AND json_valid(o.fields_json)) "
          "END AS completed_millis, "
          "CASE WHEN EXISTS (SELECT 1 FROM team_outbox x WHERE x.feature = 'tasks' AND x.entity_id = t.id "
          " AND x.pushed_seq IS NULL AND x.failed_at IS NOT NULL) THEN 'failed' "
          "WHEN EXISTS (SELECT 1 FROM blocked b WHERE b.feature = 'tasks' AND b.entity_id = t.id) THEN 'blocked' "
          "WHEN EXISTS (SELECT 1 FROM team_outbox x WHERE x.feature = 'tasks' AND x.entity_id = t.id "
          " AND x.pushed_seq IS NULL) THEN 'pending' ELSE 'synced' END AS sync_state "
          "FROM team_tasks t "
          "LEFT JOIN team_task_field_versions sv ON sv.task_id = t.id AND sv.field = 'status' "
          "LEFT JOIN team_task_field_versions pv ON pv.task_id = t.id AND pv.field = 'projectId' "
          "WHERE t.title != '' AND (? = 1 OR t.archived = 0) "
          "ORDER BY t.archived != 0, t.status = 'completed', t.due_date = '', t.due_date, t.updated_at DESC, t.id";
    const Rows rows = query(select, {qint64(includeArchived ? 1 : 0)});
    QList<TeamTaskItem> items;
    for (const Row &row : rows) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            items.append(taskItem(row, *id));
    }
    return items;
}

bool EmailStore::teamTaskPayload(const QByteArray &payload, const TeamTaskMutation &mutation)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject envelope = document.object();
    static const QStringList keys = {QStringLiteral("deviceId"), QStringLiteral("entity"),
                                     QStringLiteral("entityId"), QStringLiteral("fields"),
                                     QStringLiteral("hlc"),      QStringLiteral("kind"),
                                     QStringLiteral("v")};
    if (envelope.keys() != keys) // keys() is sorted
        return false;
    const QJsonValue v = envelope.value(QLatin1String("v"));
    if (!v.isDouble() || v.toDouble() != 1.0)
        return false;
    const QString deviceID = envelope.value(QLatin1String("deviceId")).toString();
    if (envelope.value(QLatin1String("entity")) != QJsonValue(QStringLiteral("task"))
        || envelope.value(QLatin1String("entityId")) != QJsonValue(mutation.itemID)
        || envelope.value(QLatin1String("kind")) != QJsonValue(toRaw(mutation.kind))
        || envelope.value(QLatin1String("hlc")) != QJsonValue(mutation.hlc)
        || !envelope.value(QLatin1String("deviceId")).isString() || !TeamTaskFields::validIdentifier(deviceID)
        || deviceID != mutation.hlc.mid(TeamHybridClock::kPrefixLength))
        return false;
    const QJsonValue fields = envelope.value(QLatin1String("fields"));
    return fields.isObject() && fields.toObject() == wireFields(mutation.fields);
}

bool EmailStore::teamEnqueueTaskMutation(const TeamTaskMutation &mutation, const QByteArray &opPayload)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    if (!mutation.isValid() || !teamTaskPayload(opPayload, mutation))
        return false;
    try {
        return inTransaction([&] {
            const Rows queued =
                query("SELECT entity_id, feature, payload FROM team_outbox WHERE op_id = ?", {mutation.opID});
            if (!queued.isEmpty()) {
                // A retried enqueue: true only for the very same operation.
                const Row &row = queued.first();
                return RowCells::optionalText(row, "entity_id") == mutation.itemID
                    && RowCells::optionalText(row, "feature") == TeamSyncKeys::tasksFeature
                    && RowCells::cell(row, "payload").blobValue() == opPayload;
            }
            // A local edit of a task this store does not hold is refused,
            // never staged.
            if (mutation.kind == TeamTaskMutation::Kind::set
                && query("SELECT 1 FROM team_tasks WHERE id = ?", {mutation.itemID}).isEmpty())
                return false;
            if (!teamReduceTaskMutation(mutation))
                throw TeamRefusedInTransaction{};
            TeamOutboxOperation operation;
            operation.opID = mutation.opID;
            operation.entityID = mutation.itemID;
            operation.feature = TeamSyncKeys::tasksFeature;
            operation.payload = opPayload;
            operation.dependency.isEntityCreate = mutation.kind == TeamTaskMutation::Kind::create;
            teamEnqueueOutboxOperation(operation);
            return true;
        });
    } catch (const TeamRefusedInTransaction &) {
        return false;
    }
}

bool EmailStore::teamReduceTaskMutation(const TeamTaskMutation &mutation)
{
    std::lock_guard lock(m_mutex);
    if (!mutation.isValid())
        return false;
    const QString json = fieldsJson(mutation.fields);
    const QString kind = toRaw(mutation.kind);

    const Rows recorded = query("SELECT task_id, author_member_id, kind, hlc, fields_json, applied "
                                "FROM team_task_operations WHERE op_id = ?",
                                {mutation.opID});
    if (!recorded.isEmpty()) {
        // An op id names one content for ever.
        const Row &row = recorded.first();
        if (RowCells::optionalText(row, "task_id") != mutation.itemID
            || RowCells::optionalText(row, "author_member_id") != mutation.authorMemberID
            || RowCells::optionalText(row, "kind") != kind || RowCells::optionalText(row, "hlc") != mutation.hlc
            || RowCells::optionalText(row, "fields_json") != json)
            return false;
        if (RowCells::integer(row, "applied") == 1)
            return false;
    } else {
        run("INSERT INTO team_task_operations (op_id, task_id, author_member_id, kind, hlc, fields_json, applied) "
            "VALUES (?, ?, ?, ?, ?, ?, 0)",
            {mutation.opID, mutation.itemID, mutation.authorMemberID, kind, mutation.hlc, json});
    }

    const Rows task = query("SELECT create_op_id FROM team_tasks WHERE id = ?", {mutation.itemID});
    bool releasesStaged = false;
    if (mutation.kind == TeamTaskMutation::Kind::set) {
        if (task.isEmpty())
            return false; // staged until the create founds the task
    } else {
        if (!task.isEmpty() && RowCells::optionalText(task.first(), "create_op_id") != mutation.opID)
            return false; // another create founded the task
        run("INSERT OR IGNORE INTO team_tasks (id, author_member_id, create_op_id) VALUES (?, ?, ?)",
            {mutation.itemID, mutation.authorMemberID, mutation.opID});
        releasesStaged = true;
    }

    bool wrote = false;
    // QMap keeps the enumeration order; the merge goes by wire name.
    QMap<QString, TeamTaskField> byWireName;
    for (auto it = mutation.fields.begin(); it != mutation.fields.end(); ++it)
        byWireName.insert(toRaw(it.key()), it.key());
    for (auto it = byWireName.begin(); it != byWireName.end(); ++it) {
        const TeamTaskField field = it.value();
        const std::optional<QString> value = TeamTaskFields::normalizedValue(mutation.fields.value(field), field);
        if (!value)
            continue;
        const Row stored = query("SELECT hlc, op_id FROM team_task_field_versions WHERE task_id = ? AND field = ?",
                                 {mutation.itemID, it.key()})
                               .value(0);
        const QString storedHLC = RowCells::text(stored, "hlc");
        const QString storedOpID = RowCells::text(stored, "op_id");
        // Equal stamps are settled by the op id, so every device picks the
        // same winner whichever operation it saw first.
        const bool wins = mutation.hlc > storedHLC || (mutation.hlc == storedHLC && mutation.opID > storedOpID);
        if (!wins)
            continue;
        run("UPDATE team_tasks SET " + QByteArray(taskColumn(field)) + " = ? WHERE id = ?",
            {storedTaskValue(field, *value), mutation.itemID});
        run("INSERT INTO team_task_field_versions (task_id, field, hlc, op_id) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(task_id, field) DO UPDATE SET hlc = excluded.hlc, op_id = excluded.op_id",
            {mutation.itemID, it.key(), mutation.hlc, mutation.opID});
        wrote = true;
    }
    run("UPDATE team_task_operations SET applied = 1 WHERE op_id = ?", {mutation.opID});

    if (!releasesStaged)
        return wrote;
    const Rows staged = query("SELECT op_id, author_member_id, hlc, fields_json FROM team_task_operations "
                              "WHERE task_id = ? AND applied = 0 AND kind = 'set' ORDER BY hlc, op_id",
                              {mutation.itemID});
    for (const Row &row : staged) {
        const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
        const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
        const std::optional<QString> hlc = RowCells::optionalText(row, "hlc");
        const std::optional<QString> storedJson = RowCells::optionalText(row, "fields_json");
        if (!opID || !author || !hlc || !storedJson)
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(storedJson->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        TeamTaskMutation edit{*opID, mutation.itemID, *author, TeamTaskMutation::Kind::set, *hlc, {}};
        bool readable = true;
        const QJsonObject object = document.object();
        for (auto field = object.begin(); field != object.end(); ++field) {
            if (!field.value().isString()) {
                readable = false;
                break;
            }
            if (const auto known = fromRaw<TeamTaskField>(field.key()))
                edit.fields.insert(*known, field.value().toString());
        }
        if (readable && teamReduceTaskMutation(edit))
            wrote = true;
    }
    return wrote;
}
