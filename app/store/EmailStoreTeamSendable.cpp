// Which queued shared operations may be pushed now. Nothing here is stored:
// the conditions are evaluated in one statement whenever they are asked.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

namespace {

// The envelope as text: SQLite's JSON functions of this version refuse blobs.
#define TEAM_PAYLOAD "CAST(o.payload AS TEXT)"
#define TEAM_ENTITY_KEY(alias) "CASE WHEN " alias ".entity_id = '' THEN " alias ".op_id ELSE " alias ".entity_id END"
// The channel of a chat row: that of the stored message it names (a
// reaction's message, else the envelope's entity), or the envelope's
// "channelId" when no such message is stored. Only used on valid JSON.
#define TEAM_ROW_CHANNEL                                                                                           \
    "COALESCE((SELECT m.channel_id FROM team_chat_messages m WHERE m.id = CASE WHEN json_extract(" TEAM_PAYLOAD     \
    ", '$.entity') = 'chatReaction' THEN json_extract(" TEAM_PAYLOAD ", '$.fields.messageId') ELSE json_extract(" \
    TEAM_PAYLOAD ", '$.entityId') END), json_extract(" TEAM_PAYLOAD ", '$.fields.channelId'))"

} // namespace

QByteArray EmailStore::teamOutboxLifecycleClosureSQL()
{
    // Seeded only while the server lacks lifecycle support (the one
    // parameter is 0); the step follows entity keys and, while the held row
    // carries, dependencies, as the failure closure does (without the
    // special case of "tasks").
    return "lifecycle_blocked(op_id, feature, entity_id, enqueue_order, blocks_children) AS ("
           " SELECT o.op_id, o.feature, " TEAM_ENTITY_KEY("o") ", o.enqueue_order,"
           " CASE WHEN o.is_entity_create = 1 THEN 1 ELSE 0 END"
           " FROM team_outbox o WHERE o.pushed_seq IS NULL AND o.requires_channel_lifecycle = 1 AND ? = 0"
           " UNION"
           " SELECT c.op_id, c.feature, " TEAM_ENTITY_KEY("c") ", c.enqueue_order,"
           " CASE WHEN c.is_entity_create = 1 THEN 1"
           " WHEN " TEAM_ENTITY_KEY("c") " = b.entity_id THEN b.blocks_children ELSE 0 END"
           " FROM lifecycle_blocked b JOIN team_outbox c"
           " ON c.pushed_seq IS NULL AND c.feature = b.feature AND c.enqueue_order > b.enqueue_order"
           " AND (" TEAM_ENTITY_KEY("c") " = b.entity_id"
           " OR (c.dependency_entity_id = b.entity_id AND c.dependency_entity_id != '' AND b.blocks_children = 1))"
           ") ";
}

EmailStore::TeamSQLCondition EmailStore::teamChannelAccessOutboxFilter(
    const TeamSyncClient::MemberChannelAccess &access)
{
    const QByteArray allChannels = access.mode == TeamSyncClient::MemberChannelAccess::Mode::all ? "1" : "0";
    const TeamSQLCondition allowed = teamAllowedChannelSQL(TEAM_ROW_CHANNEL, access);
    // Channel operations need access to every channel; those on direct or
    // group conversations never travel through the outbox.
    return {"(CASE WHEN o.feature != 'chat' THEN 1"
            " WHEN json_valid(" TEAM_PAYLOAD ") = 0 THEN " + allChannels
                + " WHEN json_extract(" TEAM_PAYLOAD ", '$.entity') = 'chatChannel' THEN (" + allChannels
                + " AND substr(COALESCE(json_extract(" TEAM_PAYLOAD ", '$.entityId'), ''), 1, 3) != 'dm:'"
                  " AND substr(COALESCE(json_extract(" TEAM_PAYLOAD ", '$.entityId'), ''), 1, 6) != 'group:')"
                  " ELSE ("
                + allowed.sql + ") END)",
            allowed.parameters};
}

qint64 EmailStore::teamOutboxSendableCount(const TeamOutboxSendableQuery &request)
{
    std::lock_guard lock(m_mutex);
    if (request.features.chat && request.protectedChannelID)
        teamPrepareChannelLifecycleOutbox(request.protectedChannelID);
    const QStringList features = teamOutboxFeatureList(request.features);
    if (features.isEmpty())
        return 0;

    const TeamSQLCondition paused = projectChatOperationFilter(request.pausedResourceOperationIDs);
    const TeamSQLCondition access = teamChannelAccessOutboxFilter(request.channelAccess);
    // A chat operation waits while its channel is archived, or its
    // archiving has not reached the server yet.
    const QByteArray archive =
        "(o.feature != 'chat' OR json_valid(" TEAM_PAYLOAD ") = 0 OR CASE"
        " WHEN json_extract(" TEAM_PAYLOAD ", '$.entity') = 'chatChannel' THEN "
        + QByteArray(request.channelArchive ? "1" : "json_type(" TEAM_PAYLOAD ", '$.fields.archived') IS NULL")
        + " ELSE NOT EXISTS (SELECT 1 FROM team_channels ch WHERE ch.id = " TEAM_ROW_CHANNEL
          " AND (ch.archived = 1 OR EXISTS (SELECT 1 FROM team_outbox a"
          " WHERE a.op_id = ch.archived_op_id AND a.pushed_seq IS NULL))) END)";
    const QByteArray workflows = request.taskWorkflows
        ? QByteArray("1")
        : QByteArray("(json_valid(" TEAM_PAYLOAD ") = 0 OR COALESCE(json_extract(" TEAM_PAYLOAD
                     ", '$.entity'), '') NOT IN ('taskColumn', 'taskPlacement'))");

    const QByteArray sql = teamOutboxBlockedClosureSQL() + ", " + teamOutboxLifecycleClosureSQL()
        + "SELECT COUNT(*) AS n FROM team_outbox o WHERE o.pushed_seq IS NULL AND " + paused.sql
        + " AND o.feature IN (" + SqlLists::placeholders(features.size()) + ") AND " + access.sql + " AND " + archive
        + " AND " + workflows
        + " AND o.op_id NOT IN (SELECT op_id FROM blocked)"
          " AND o.op_id NOT IN (SELECT op_id FROM lifecycle_blocked)";
    Parameters parameters{request.channelLifecycle};
    parameters += paused.parameters;
    for (const QString &feature : features)
        parameters.append(feature);
    parameters += access.parameters;
    return RowCells::integer(query(sql, parameters).value(0), "n");
}

QList<QDateTime> EmailStore::teamOutboxCreationDates(const QStringList &opIDs)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT created_at FROM team_outbox WHERE pushed_seq IS NULL AND op_id IN "
                            "(SELECT value FROM json_each(CASE WHEN ?1 = '' THEN '[]' ELSE ?1 END))",
                            {teamEncodeJSON(opIDs)});
    QList<QDateTime> dates;
    for (const Row &row : rows) {
        if (const std::optional<double> seconds = RowCells::real(row, "created_at"))
            dates.append(Json::fromSecondsSince1970(*seconds));
    }
    return dates;
}
