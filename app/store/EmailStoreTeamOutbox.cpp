// The collaboration outbox: queuing, the failure closure, quarantine, retry
// and acknowledgement of shared operations.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/TeamSyncKeys.h"
#include "workspace/TeamTaskPlacement.h"

#include <QJsonDocument>
#include <QTextBoundaryFinder>

namespace {

const QString removedChannelMessage =
    QStringLiteral("This change was not sent because its channel was removed. "
                   "Copy any text you need, then discard and rebuild.");

// The entity key of the outbox row aliased `alias`.
#define TEAM_ENTITY_KEY(alias) "CASE WHEN " alias ".entity_id = '' THEN " alias ".op_id ELSE " alias ".entity_id END"

std::optional<QJsonObject> jsonObject(const QByteArray &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A member read as text; absent when missing or not a string.
std::optional<QString> textMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString nonEmptyTextMember(const QJsonObject &object, const char *key)
{
    const std::optional<QString> value = textMember(object, key);
    return value && !value->isEmpty() ? *value : QString();
}

// The first `limit` extended grapheme clusters of `text`.
QString firstGraphemes(const QString &text, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++clusters == limit)
            return text.left(finder.position());
    }
    return text;
}

bool isBuiltInTaskColumn(const QString &columnID)
{
    return fromRaw<TeamTaskStatus>(columnID).has_value();
}

} // namespace

TeamOutboxDependency EmailStore::teamOutboxDependencyMetadata(const QByteArray &payload)
{
    const std::optional<QJsonObject> envelope = jsonObject(payload);
    if (!envelope)
        return {};
    const std::optional<QString> kind = textMember(*envelope, "kind");
    if (!kind)
        return {};
    const QJsonValue fieldsValue = envelope->value(QLatin1String("fields"));
    const QJsonObject fields = fieldsValue.isObject() ? fieldsValue.toObject() : QJsonObject();
    const QString entity = textMember(*envelope, "entity").value_or(QString());

    TeamOutboxDependency dependency;
    dependency.isEntityCreate = *kind == QLatin1String("create")
        || (entity == QLatin1String("directoryPerson") && *kind == QLatin1String("groupCreate"));

    if (entity == QLatin1String("chatMessage") && *kind == QLatin1String("create")) {
        // A thread reply waits for its root, a root message for its channel.
        dependency.dependencyEntityID = nonEmptyTextMember(fields, "rootId");
        if (dependency.dependencyEntityID.isEmpty())
            dependency.dependencyEntityID = textMember(fields, "channelId").value_or(QString());
    } else if (entity == QLatin1String("chatReaction")) {
        dependency.dependencyEntityID = textMember(fields, "messageId").value_or(QString());
    } else if (entity == QLatin1String("notepadItem") && *kind == QLatin1String("create")) {
        dependency.dependencyEntityID = textMember(fields, "parentId").value_or(QString());
    } else if (entity == QLatin1String("taskPlacement")) {
        // Custom board columns are queued under "column:" + their id.
        if (const std::optional<QString> text = textMember(fields, "placement")) {
            const std::optional<TeamTaskPlacement> placement = TeamTaskPlacement::decode(*text);
            if (placement && !isBuiltInTaskColumn(placement->columnID))
                dependency.dependencyEntityID = QStringLiteral("column:") + placement->columnID;
        }
    } else if (entity == QLatin1String("directoryPerson") && *kind == QLatin1String("groupAddMember")
               && textMember(fields, "memberKind") == QStringLiteral("person")) {
        dependency.dependencyEntityID = textMember(fields, "memberId").value_or(QString());
    }
    return dependency;
}

void EmailStore::teamCheckOutboxPayloadSize(const QByteArray &payload)
{
    if (payload.size() > teamOutboxPayloadLimit)
        throw StoreError::teamCollaborationPayloadTooLarge();
}

bool EmailStore::teamEnqueueOutboxOperation(const TeamOutboxOperation &operation, TeamOutboxConflict onConflict)
{
    // enqueue_order is drawn inside the insert, under the write lock of the
    // caller's immediate transaction, so two writers never share a position.
    static const QByteArray insert =
        "INSERT INTO team_outbox (op_id, entity_id, feature, payload, created_at, pushed_seq, enqueue_order, "
        "failed_at, failed_status, failed_message, dependency_entity_id, is_entity_create, "
        "requires_channel_lifecycle) "
        "VALUES (?, ?, ?, ?, ?, NULL, (SELECT COALESCE(MAX(enqueue_order), 0) + 1 FROM team_outbox), "
        "NULL, NULL, '', ?, ?, ?)";
    static const QByteArray refresh = " ON CONFLICT(op_id) DO UPDATE SET entity_id = excluded.entity_id, "
                                      "dependency_entity_id = excluded.dependency_entity_id, "
                                      "is_entity_create = excluded.is_entity_create, payload = excluded.payload, "
                                      "requires_channel_lifecycle = MAX(requires_channel_lifecycle, "
                                      "excluded.requires_channel_lifecycle)";
    QByteArray sql = insert;
    if (onConflict == TeamOutboxConflict::refresh)
        sql += refresh;
    else if (onConflict == TeamOutboxConflict::refreshWithFeature)
        sql += refresh + ", feature = excluded.feature";
    run(sql, {operation.opID, operation.entityID, operation.feature, operation.payload,
              Json::secondsSince1970(m_clock->now()), operation.dependency.dependencyEntityID,
              operation.dependency.isEntityCreate, operation.requiresChannelLifecycle});
    return sqlite3_changes(m_db.get()) == 1;
}

QByteArray EmailStore::teamOutboxBlockedClosureSQL()
{
    // Seeds: every failed row. Step: a later pending row of the same feature
    // on the held entity key, or depending on it while the held row carries
    // (it or an operation held on its entity creates the entity; in "tasks"
    // every edge is followed). UNION ends the recursion on repeated rows;
    // enqueue_order only grows, so every path is finite.
    return "WITH RECURSIVE blocked(failure_op_id, op_id, feature, entity_id, enqueue_order, blocks_children) AS ("
           " SELECT o.op_id, o.op_id, o.feature, " TEAM_ENTITY_KEY("o") ", o.enqueue_order,"
           " CASE WHEN o.is_entity_create = 1 THEN 1 ELSE 0 END"
           " FROM team_outbox o WHERE o.pushed_seq IS NULL AND o.failed_at IS NOT NULL"
           " UNION"
           " SELECT b.failure_op_id, c.op_id, c.feature, " TEAM_ENTITY_KEY("c") ", c.enqueue_order,"
           " CASE WHEN c.is_entity_create = 1 THEN 1"
           " WHEN " TEAM_ENTITY_KEY("c") " = b.entity_id THEN b.blocks_children ELSE 0 END"
           " FROM blocked b JOIN team_outbox c"
           " ON c.pushed_seq IS NULL AND c.feature = b.feature AND c.enqueue_order > b.enqueue_order"
           " AND (" TEAM_ENTITY_KEY("c") " = b.entity_id"
           " OR (c.dependency_entity_id = b.entity_id AND c.dependency_entity_id != ''"
           " AND (b.blocks_children = 1 OR b.feature = 'tasks')))"
           ") ";
}

QStringList EmailStore::teamOutboxFeatureList(const TeamOutboxFeatureSet &features)
{
    QStringList list;
    if (features.chat)
        list.append(TeamSyncKeys::chatFeature);
    if (features.people)
        list.append(TeamSyncKeys::peopleFeature);
    if (features.projects)
        list.append(TeamSyncKeys::projectsFeature);
    if (features.notepad)
        list.append(TeamSyncKeys::notepadFeature);
    if (features.tasks)
        list.append(TeamSyncKeys::tasksFeature);
    if (features.labLinks
        && !query("SELECT 1 FROM addon_installations WHERE addon_id = 'lab-links' AND enabled = 1 LIMIT 1")
                .isEmpty())
        list.append(TeamSyncKeys::labLinksFeature);
    return list;
}

qint64 EmailStore::teamOutboxCount(const TeamOutboxFeatureSet &features)
{
    std::lock_guard lock(m_mutex);
    const QStringList list = teamOutboxFeatureList(features);
    if (list.isEmpty())
        return 0;
    const QByteArray sql = "SELECT COUNT(*) AS n FROM team_outbox WHERE pushed_seq IS NULL AND feature IN ("
        + SqlLists::placeholders(list.size()) + ")";
    Parameters parameters;
    for (const QString &feature : list)
        parameters.append(feature);
    return RowCells::integer(query(sql, parameters).value(0), "n");
}

qint64 EmailStore::teamOutboxBlockedCount(const TeamOutboxFeatureSet &features)
{
    std::lock_guard lock(m_mutex);
    const QStringList list = teamOutboxFeatureList(features);
    if (list.isEmpty())
        return 0;
    const QByteArray sql = teamOutboxBlockedClosureSQL()
        + "SELECT COUNT(DISTINCT op_id) AS n FROM blocked WHERE feature IN (" + SqlLists::placeholders(list.size())
        + ")";
    Parameters parameters;
    for (const QString &feature : list)
        parameters.append(feature);
    return RowCells::integer(query(sql, parameters).value(0), "n");
}

bool EmailStore::teamQuarantineOutboxOperation(const QString &opID, qint64 statusCode, const QString &message)
{
    std::lock_guard lock(m_mutex);
    if (opID.isEmpty())
        return false;
    run("UPDATE team_outbox SET failed_at = ?, failed_status = ?, failed_message = ? "
        "WHERE op_id = ? AND pushed_seq IS NULL",
        {Json::secondsSince1970(m_clock->now()), statusCode, firstGraphemes(message, teamOutboxFailureMessageLimit),
         opID});
    return sqlite3_changes(m_db.get()) == 1;
}

void EmailStore::teamQuarantinePendingChatOperations(const QString &channelID, bool includingChannelMutations)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE team_outbox SET failed_at = ?1, failed_status = ?2, failed_message = ?3 "
        "WHERE pushed_seq IS NULL AND feature = 'chat' AND ("
        " dependency_entity_id = ?4"
        " OR entity_id IN (SELECT id FROM team_chat_messages WHERE channel_id = ?4)"
        " OR dependency_entity_id IN (SELECT id FROM team_chat_messages WHERE channel_id = ?4)"
        " OR (?5 = 1 AND entity_id = ?4))",
        {Json::secondsSince1970(m_clock->now()), teamRemovedChannelStatus, removedChannelMessage, channelID,
         includingChannelMutations});
}

QList<TeamOutboxFailure> EmailStore::teamOutboxFailures()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query(teamOutboxBlockedClosureSQL()
                            + "SELECT o.op_id, o.entity_id, o.feature, o.failed_status, o.failed_message, o.payload,"
                              " o.created_at, o.failed_at, o.dependency_entity_id, o.is_entity_create,"
                              " (SELECT COUNT(DISTINCT b.op_id) FROM blocked b WHERE b.failure_op_id = o.op_id)"
                              " AS held"
                              " FROM team_outbox o WHERE o.pushed_seq IS NULL AND o.failed_at IS NOT NULL"
                              " ORDER BY o.enqueue_order");
    QList<TeamOutboxFailure> failures;
    for (const Row &row : rows) {
        const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        const std::optional<double> createdAt = RowCells::real(row, "created_at");
        const std::optional<double> failedAt = RowCells::real(row, "failed_at");
        if (!opID || !payload || !createdAt || !failedAt)
            continue;
        TeamOutboxFailure failure;
        failure.opID = *opID;
        failure.entityID = RowCells::text(row, "entity_id");
        failure.feature = RowCells::optionalText(row, "feature").value_or(TeamSyncKeys::chatFeature);
        failure.statusCode = RowCells::integer(row, "failed_status");
        failure.message = RowCells::text(row, "failed_message");
        failure.payload = *payload;
        failure.createdAt = Json::fromSecondsSince1970(*createdAt);
        failure.failedAt = Json::fromSecondsSince1970(*failedAt);
        failure.dependencyEntityID = RowCells::text(row, "dependency_entity_id");
        failure.isEntityCreate = RowCells::integer(row, "is_entity_create") == 1;
        failure.blockedDependentCount = std::max<qint64>(0, RowCells::integer(row, "held") - 1);
        failures.append(failure);
    }
    return failures;
}

bool EmailStore::teamRetryFailedOutboxOperation(const QString &opID)
{
    std::lock_guard lock(m_mutex);
    if (opID.isEmpty())
        return false;
    run("UPDATE team_outbox SET failed_at = NULL, failed_status = NULL, failed_message = '' "
        "WHERE op_id = ? AND pushed_seq IS NULL AND failed_at IS NOT NULL AND COALESCE(failed_status, 0) != ?",
        {opID, teamRemovedChannelStatus});
    return sqlite3_changes(m_db.get()) == 1;
}

void EmailStore::teamRefreshChatMessagePending(const QString &messageID)
{
    run("UPDATE team_chat_messages SET pending = CASE WHEN EXISTS (SELECT 1 FROM team_outbox "
        "WHERE pushed_seq IS NULL AND feature = 'chat' AND (entity_id = ?1 OR (entity_id = '' AND op_id = ?1))) "
        "THEN 1 ELSE 0 END WHERE id = ?1",
        {messageID});
}

void EmailStore::teamMarkPushedRows(const QList<std::pair<QString, qint64>> &acknowledgements)
{
    for (const auto &[opID, seq] : acknowledgements) {
        const Rows rows = query("SELECT entity_id, feature FROM team_outbox WHERE op_id = ?", {opID});
        if (rows.isEmpty())
            continue;
        const QString storedEntity = RowCells::text(rows.first(), "entity_id");
        const QString entity = storedEntity.isEmpty() ? opID : storedEntity;
        const QString feature = RowCells::optionalText(rows.first(), "feature").value_or(TeamSyncKeys::chatFeature);
        run("UPDATE team_outbox SET pushed_seq = ?, failed_at = NULL, failed_status = NULL, failed_message = '' "
            "WHERE op_id = ?",
            {seq, opID});
        if (feature != TeamSyncKeys::chatFeature)
            continue;
        // A message queued under its own id as op id is the message's create:
        // the server's sequence orders the message.
        if (entity == opID)
            run("UPDATE team_chat_messages SET seq = ? WHERE id = ?", {seq, entity});
        teamRefreshChatMessagePending(entity);
    }
}

void EmailStore::teamMarkPushed(const QList<std::pair<QString, qint64>> &acknowledgements)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] { teamMarkPushedRows(acknowledgements); });
}

void EmailStore::teamMarkDemoPushed(const QStringList &opIDs)
{
    std::lock_guard lock(m_mutex);
    if (opIDs.isEmpty())
        return;
    inTransaction([&] {
        const Row heads = query("SELECT (SELECT COALESCE(MAX(seq), 0) FROM team_chat_messages) AS messages, "
                                "(SELECT COALESCE(MAX(pushed_seq), 0) FROM team_outbox) AS outbox")
                              .value(0);
        qint64 head = std::max({RowCells::integer(heads, "messages"), RowCells::integer(heads, "outbox"),
                                teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0)});
        QList<std::pair<QString, qint64>> acknowledgements;
        for (const QString &opID : opIDs)
            acknowledgements.append({opID, ++head});
        teamMarkPushedRows(acknowledgements);
    });
}
