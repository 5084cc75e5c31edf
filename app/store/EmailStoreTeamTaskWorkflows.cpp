// Shared task boards: the operation log of custom columns and placements
// (team_task_workflow_operations), column edits and board moves.
#include "store/EmailStore.h"

#include "collab/TeamHybridClock.h"
#include "store/RowCells.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace {

const QString kColumnEntity = QStringLiteral("taskColumn");
const QString kPlacementEntity = QStringLiteral("taskPlacement");
const QString kColumnKeyPrefix = QStringLiteral("column:");

bool isStatusID(const QString &id)
{
    return fromRaw<TeamTaskStatus>(id).has_value();
}

QString placementText(const TeamTaskPlacement &placement)
{
    const auto version = [](const TeamTaskRegisterVersion &v) {
        return QJsonObject{{QStringLiteral("hlc"), v.hlc}, {QStringLiteral("opId"), v.opID}};
    };
    const QJsonObject object{{QStringLiteral("projectId"), placement.projectID},
                             {QStringLiteral("columnId"), placement.columnID},
                             {QStringLiteral("status"), toRaw(placement.status)},
                             {QStringLiteral("rank"), placement.rank},
                             {QStringLiteral("statusVersion"), version(placement.statusVersion)},
                             {QStringLiteral("projectVersion"), version(placement.projectVersion)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray taskEnvelope(const TeamTaskMutation &mutation)
{
    QJsonObject fields;
    for (auto it = mutation.fields.begin(); it != mutation.fields.end(); ++it)
        fields.insert(toRaw(it.key()), it.value());
    const QJsonObject envelope{{QStringLiteral("v"), 1},
                               {QStringLiteral("entity"), QStringLiteral("task")},
                               {QStringLiteral("entityId"), mutation.itemID},
                               {QStringLiteral("kind"), toRaw(mutation.kind)},
                               {QStringLiteral("hlc"), mutation.hlc},
                               {QStringLiteral("deviceId"), TeamHybridClock::devicePart(mutation.hlc)},
                               {QStringLiteral("fields"), fields}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Milliseconds, rounded half away from zero, as a decimal text.
QString millisecondsText(const QDateTime &time)
{
    const double millis = double(time.toMSecsSinceEpoch());
    return QString::number(qint64(std::round(millis)));
}

} // namespace

bool EmailStore::teamSharedProjectIsLive(const QString &projectID)
{
    std::lock_guard lock(m_mutex);
    // Reads the removal flag the way the project reader does, without
    // loading the whole project.
    const Rows rows = query("SELECT id, removed FROM team_projects WHERE id = ?", {projectID});
    if (rows.isEmpty() || !RowCells::optionalText(rows.first(), "id"))
        return false;
    return RowCells::integer(rows.first(), "removed") != 1;
}

TeamTaskWorkflowSnapshot EmailStore::teamTaskWorkflows()
{
    std::lock_guard lock(m_mutex);
    static const QByteArray select = teamOutboxBlockedClosureSQL()
        + "SELECT op_id, author_member_id, payload, server_seq FROM team_task_workflow_operations "
          "WHERE op_id NOT IN (SELECT op_id FROM blocked)";
    QList<TeamTaskWorkflowMutation> operations;
    for (const Row &row : query(select)) {
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
        const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
        if (!payload || !opID || !author)
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*payload, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const qint64 sequence =
            RowCells::cell(row, "server_seq").intValue().value_or(TeamTaskWorkflowMutation::kLocalSequence);
        if (const auto operation = TeamTaskWorkflowMutation::decode(document.object(), *opID, *author, sequence))
            operations.append(*operation);
    }
    return TeamTaskWorkflowSnapshot::project(operations);
}

bool EmailStore::teamReduceTaskWorkflowMutation(const TeamTaskWorkflowMutation &mutation)
{
    std::lock_guard lock(m_mutex);
    if (!mutation.isValid())
        return false;
    const QByteArray envelope = mutation.payload();
    const Rows recorded = query("SELECT author_member_id, payload, server_seq FROM team_task_workflow_operations "
                                "WHERE op_id = ?",
                                {mutation.opID});
    if (!recorded.isEmpty()) {
        // An op id names one envelope for ever; a repeated delivery only
        // brings the server's (smaller) sequence.
        const Row &row = recorded.first();
        if (RowCells::optionalText(row, "author_member_id") != mutation.authorMemberID
            || RowCells::cell(row, "payload").blobValue() != envelope)
            return false;
        run("UPDATE team_task_workflow_operations SET server_seq = MIN(server_seq, ?) WHERE op_id = ?",
            {mutation.sequence, mutation.opID});
        return true;
    }
    run("INSERT INTO team_task_workflow_operations (op_id, author_member_id, payload, server_seq) VALUES (?, ?, ?, ?)",
        {mutation.opID, mutation.authorMemberID, envelope, mutation.sequence});
    return true;
}

void EmailStore::teamInsertWorkflowOutbox(const TeamTaskWorkflowMutation &mutation, const QByteArray &payload)
{
    TeamOutboxOperation operation;
    operation.opID = mutation.opID;
    operation.feature = TeamSyncKeys::tasksFeature;
    operation.payload = payload;
    operation.dependency.isEntityCreate = mutation.kind == QLatin1String("create");
    if (mutation.entity == kColumnEntity) {
        operation.entityID = kColumnKeyPrefix + mutation.entityID;
    } else {
        operation.entityID = mutation.entityID;
        // A placement into a custom column waits behind that column.
        const auto placement = TeamTaskPlacement::decode(mutation.fields.value(QStringLiteral("placement")));
        if (placement && !isStatusID(placement->columnID))
            operation.dependency.dependencyEntityID = kColumnKeyPrefix + placement->columnID;
    }
    teamEnqueueOutboxOperation(operation);
}

bool EmailStore::teamEnqueueTaskColumnMutation(const TeamTaskWorkflowMutation &mutation, bool canManage,
                                               bool canReadProjects)
{
    std::lock_guard lock(m_mutex);
    if (!canManage || mutation.entity != kColumnEntity || !mutation.isValid())
        return false;
    const QByteArray envelope = mutation.payload();
    teamCheckOutboxPayloadSize(envelope);
    return inTransaction([&] {
        const Rows queued = query("SELECT payload FROM team_outbox WHERE op_id = ?", {mutation.opID});
        if (!queued.isEmpty())
            return RowCells::cell(queued.first(), "payload").blobValue() == envelope;
        const TeamTaskWorkflowSnapshot board = teamTaskWorkflows();
        const auto findColumn = [&](const QString &id) {
            return std::find_if(board.columns.begin(), board.columns.end(),
                                [&](const TeamTaskWorkflowColumn &c) { return c.id == id; });
        };
        const auto column = findColumn(mutation.entityID);
        if (mutation.kind == QLatin1String("create")) {
            if (column != board.columns.end())
                return false;
            const QString projectID = mutation.fields.value(QStringLiteral("projectId"));
            if (!projectID.isEmpty() && (!canReadProjects || !teamSharedProjectIsLive(projectID)))
                return false;
        } else {
            if (column == board.columns.end())
                return false;
            const QString retiredTo = mutation.fields.value(QStringLiteral("retiredTo"));
            if (!retiredTo.isEmpty()) {
                // The target: a built-in column (of the column's own board) or
                // a live custom column, of the same project and status.
                TeamTaskWorkflowColumn target;
                if (const std::optional<TeamTaskStatus> status = fromRaw<TeamTaskStatus>(retiredTo)) {
                    target = {retiredTo, column->projectID, QString(), *status, QString(), QString(), true};
                } else {
                    const auto custom = findColumn(retiredTo);
                    if (custom == board.columns.end())
                        return false;
                    target = *custom;
                }
                if (!target.retiredTo.isEmpty() || target.projectID != column->projectID
                    || target.status != column->status)
                    return false;
            }
        }
        if (!teamReduceTaskWorkflowMutation(mutation))
            return false;
        teamInsertWorkflowOutbox(mutation, envelope);
        return true;
    });
}

bool EmailStore::teamEnqueueTaskBoardMove(const TeamTaskBoardMove &move, bool canReadProjects)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        const QList<TeamTaskItem> tasks = teamTasks(true);
        const auto existingAt = std::find_if(tasks.begin(), tasks.end(),
                                             [&](const TeamTaskItem &task) { return task.id == move.itemID; });
        const std::optional<TeamTaskItem> existing =
            existingAt == tasks.end() ? std::nullopt : std::optional<TeamTaskItem>(*existingAt);
        if (!existing && !move.createFields)
            return false;
        if (existing
            && (move.createFields || existing->isArchived || existing->syncState == TeamNoteSyncState::blocked
                || existing->syncState == TeamNoteSyncState::failed))
            return false;

        const TeamTaskWorkflowSnapshot board = teamTaskWorkflows();
        QString projectKey;
        if (move.projectID)
            projectKey = *move.projectID;
        else if (move.createFields && move.createFields->contains(TeamTaskField::projectID))
            projectKey = move.createFields->value(TeamTaskField::projectID);
        else if (existing)
            projectKey = existing->projectID.value_or(QString());

        const QList<TeamTaskWorkflowColumn> projectColumns = TeamTaskWorkflow::boardColumns(board.columns, projectKey);
        const auto target = std::find_if(projectColumns.begin(), projectColumns.end(),
                                         [&](const TeamTaskWorkflowColumn &c) { return c.id == move.columnID; });
        if (target == projectColumns.end())
            return false;
        const QString boardProject = move.boardProjectID.value_or(projectKey);
        const QList<TeamTaskWorkflowColumn> dropColumns = TeamTaskWorkflow::boardColumns(board.columns, boardProject);
        if (std::none_of(dropColumns.begin(), dropColumns.end(),
                         [&](const TeamTaskWorkflowColumn &c) { return c.id == move.columnID; }))
            return false;

        QMap<TeamTaskField, QString> fields = move.createFields.value_or(QMap<TeamTaskField, QString>());
        const QString status = toRaw(target->status);
        if (move.createFields || existing->status != target->status)
            fields.insert(TeamTaskField::status, status);
        if (move.createFields || existing->projectID.value_or(QString()) != projectKey)
            fields.insert(TeamTaskField::projectID, projectKey);
        if (fields.contains(TeamTaskField::projectID) && !projectKey.isEmpty()
            && (!canReadProjects || !teamSharedProjectIsLive(projectKey)))
            return false;

        std::optional<TeamTaskMutation> taskOperation;
        if (!fields.isEmpty()) {
            fields.insert(TeamTaskField::updatedAt, move.timestamp);
            taskOperation = TeamTaskMutation{move.taskOpID,
                                             move.itemID,
                                             move.authorMemberID,
                                             move.createFields ? TeamTaskMutation::Kind::create
                                                               : TeamTaskMutation::Kind::set,
                                             move.taskHLC,
                                             fields};
            if (!taskOperation->isValid())
                return false;
        }

        const TeamTaskRegisterVersion moveVersion{move.taskHLC, move.taskOpID};
        const std::optional<TeamTaskRegisterVersion> statusVersion =
            fields.contains(TeamTaskField::status) ? std::optional(moveVersion)
                                                   : (existing ? existing->statusVersion : std::nullopt);
        const std::optional<TeamTaskRegisterVersion> projectVersion =
            fields.contains(TeamTaskField::projectID) ? std::optional(moveVersion)
                                                      : (existing ? existing->projectVersion : std::nullopt);
        if (!statusVersion || !projectVersion)
            return false;

        // The neighbours the task is dropped between, in board order.
        struct Neighbour
        {
            QString id;
            QString rank;
        };
        QList<Neighbour> column;
        for (const TeamTaskItem &task : tasks) {
            if (task.id == move.itemID || task.isArchived)
                continue;
            const QString taskProject = task.projectID.value_or(QString());
            if ((move.projectID || move.createFields) ? taskProject != projectKey
                                                      : (!boardProject.isEmpty() && taskProject != boardProject))
                continue;
            const TeamTaskWorkflowState state{task.id, millisecondsText(task.createdAt), taskProject, task.status,
                                              task.statusVersion, task.projectVersion};
            const std::optional<TeamTaskPlacement> placement =
                board.placements.contains(task.id) ? std::optional(board.placements.value(task.id)) : std::nullopt;
            const TeamTaskResolvedPlacement resolved =
                TeamTaskWorkflow::resolve(state, placement, board.columns, boardProject);
            if (resolved.columnID == target->id)
                column.append({task.id, resolved.rank});
        }
        std::sort(column.begin(), column.end(), [](const Neighbour &a, const Neighbour &b) {
            return a.rank != b.rank ? a.rank < b.rank : a.id < b.id;
        });
        qsizetype index = move.first ? 0 : column.size();
        if (move.beforeTaskID) {
            const auto before = std::find_if(column.begin(), column.end(),
                                             [&](const Neighbour &n) { return n.id == *move.beforeTaskID; });
            if (before == column.end())
                return false;
            index = before - column.begin();
        }
        const std::optional<QString> lower = index > 0 ? std::optional(column.at(index - 1).rank) : std::nullopt;
        const std::optional<QString> upper =
            index < column.size() ? std::optional(column.at(index).rank) : std::nullopt;
        QString suffix = move.placementOpID;
        suffix.remove(QLatin1Char('-'));
        const QString rank = TeamTaskRank::between(lower, upper, suffix);

        const TeamTaskPlacement placement{projectKey, target->status, target->id, rank, *statusVersion, *projectVersion};
        TeamTaskWorkflowMutation placementOperation;
        placementOperation.opID = move.placementOpID;
        placementOperation.authorMemberID = move.authorMemberID;
        placementOperation.entity = kPlacementEntity;
        placementOperation.entityID = move.itemID;
        placementOperation.kind = QStringLiteral("set");
        placementOperation.hlc = move.placementHLC;
        placementOperation.fields = {{QStringLiteral("placement"), placementText(placement)},
                                     {QStringLiteral("updatedAt"), move.timestamp}};
        if (!placementOperation.isValid())
            return false;
        const QByteArray placementEnvelope = placementOperation.payload();
        teamCheckOutboxPayloadSize(placementEnvelope);

        // The task operation goes first: the placement names its versions.
        if (taskOperation) {
            const QByteArray envelope = taskEnvelope(*taskOperation);
            teamCheckOutboxPayloadSize(envelope);
            if (!teamReduceTaskMutation(*taskOperation))
                throw StoreError::sqlite(QStringLiteral("The task changed before its move could be saved."));
            TeamOutboxOperation operation;
            operation.opID = taskOperation->opID;
            operation.entityID = move.itemID;
            operation.feature = TeamSyncKeys::tasksFeature;
            operation.payload = envelope;
            operation.dependency.isEntityCreate = taskOperation->kind == TeamTaskMutation::Kind::create;
            teamEnqueueOutboxOperation(operation);
        }
        if (!teamReduceTaskWorkflowMutation(placementOperation))
            throw StoreError::sqlite(QStringLiteral("The task position could not be saved."));
        teamInsertWorkflowOutbox(placementOperation, placementEnvelope);
        return true;
    });
}
