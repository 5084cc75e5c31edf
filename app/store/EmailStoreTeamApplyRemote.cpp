// Applying one page pulled from the lab server's operation log: the mirror's
// rows, this device's acknowledged operations and the pull cursor, all in
// one immediate transaction.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>

namespace {

const QString protectedChannelName = QStringLiteral("General");

constexpr qsizetype kChannelIdentifierMaxBytes = 256;

// Features whose acknowledgement must match the queued operation exactly:
// their reducers stage operations by op id, so an acknowledgement of other
// content under the same id must not pass for the queued one.
bool isStrictlyAcknowledged(const QString &feature)
{
    return feature == QLatin1String("notepad") || feature == QLatin1String("tasks")
        || feature == QLatin1String("labLinks");
}

std::optional<QByteArray> canonicalJson(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    // Objects keep their members sorted by key, so the compact form is the
    // same for documents that differ only in key order and spacing.
    return document.toJson(QJsonDocument::Compact);
}

} // namespace

bool EmailStore::teamPayloadsSemanticallyEqual(const QByteArray &left, const QByteArray &right)
{
    if (left == right)
        return true;
    const std::optional<QByteArray> canonicalLeft = canonicalJson(left);
    const std::optional<QByteArray> canonicalRight = canonicalJson(right);
    return canonicalLeft && canonicalRight && *canonicalLeft == *canonicalRight;
}

TeamRemoteApplyResult EmailStore::teamApplyRemote(const TeamRemotePage &page)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&]() -> TeamRemoteApplyResult {
        // Compare and set: a rewind, replay or discard may have moved the
        // cursor while this page was being pulled. Storing the page's
        // position over it would skip the part of the log it asked for.
        if (page.cursor && teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0) != page.cursor->pulledFrom)
            return {{}, true};

        QStringList stamps;
        const auto appendLargestStamp = [this](QStringList &into, const char *sql, const QString &itemID) {
            const Rows rows = query(sql, {itemID});
            if (!rows.isEmpty()) {
                if (const std::optional<QString> stamp = RowCells::optionalText(rows.first(), "hlc"))
                    into.append(*stamp);
            }
        };
        const TeamTaskAssignmentObservation assignments =
            teamBeginTaskAssignmentObservation(page.taskMutations, page.selfMemberID);
        teamApplyChannelRows(page);
        for (const TeamChannelMutation &mutation : page.channelMutations) {
            if (teamReduceChannelMutation(mutation, page.protectedChannelID))
                stamps.append(mutation.hlc);
            if (mutation.kind != TeamChannelMutation::Kind::delete_ || page.protectedChannelID == mutation.channelID)
                continue;
            // The channel is gone for everyone: what this device still
            // wanted to send there can only be discarded.
            if (!query("SELECT 1 FROM team_channels WHERE id = ? AND deleted = 1", {mutation.channelID}).isEmpty())
                teamQuarantinePendingChatOperations(mutation.channelID, true);
        }
        stamps += teamApplyMessageRows(page);
        teamStageChatMutations(page.mutations);
        QSet<QString> touchedMessages;
        for (const TeamChatMessage &message : page.messages)
            touchedMessages.insert(message.id);
        for (const TeamChatMutation &mutation : page.mutations)
            touchedMessages.insert(mutation.messageID);
        stamps += teamReducePendingMutations(touchedMessages);
        teamPruneStagedChatMutations();
        for (const TeamChatReactionMutation &mutation : page.reactionMutations) {
            if (teamReduceReactionMutation(mutation))
                stamps.append(mutation.hlc);
        }
        for (const TeamPersonMutation &mutation : page.personMutations) {
            if (teamReducePersonMutation(mutation, page.selfMemberID))
                stamps.append(mutation.hlc);
        }
        for (const TeamPersonGroupMutation &mutation : page.personGroupMutations) {
            if (teamReducePersonGroupMutation(mutation))
                stamps.append(mutation.hlc);
        }
        for (const TeamProjectMutation &mutation : page.projectMutations) {
            if (teamReduceProjectMutation(mutation, page.selfMemberID))
                stamps.append(mutation.hlc);
        }
        // A reducer may also have applied earlier staged operations of the
        // same item, so the item's largest recorded stamp is the one to pass on.
        for (const TeamLabLinkMutation &mutation : page.labLinkMutations) {
            if (teamReduceLabLinkMutation(mutation))
                appendLargestStamp(stamps, "SELECT MAX(hlc) AS hlc FROM team_lab_link_field_versions WHERE link_id = ?",
                                   mutation.itemID);
        }
        for (const TeamTaskMutation &mutation : page.taskMutations) {
            if (teamReduceTaskMutation(mutation))
                appendLargestStamp(stamps, "SELECT MAX(hlc) AS hlc FROM team_task_field_versions WHERE task_id = ?",
                                   mutation.itemID);
        }
        for (const TeamTaskWorkflowMutation &mutation : page.taskWorkflowMutations) {
            if (teamReduceTaskWorkflowMutation(mutation))
                stamps.append(mutation.hlc);
        }
        teamFinishTaskAssignmentObservation(assignments, page.taskAssignmentNotificationContext, page.selfMemberID);
        for (const TeamNoteMutation &mutation : page.noteMutations) {
            if (teamReduceNoteMutation(mutation))
                stamps.append(mutation.hlc);
        }
        teamApplyAcknowledgements(page);
        if (page.cursor)
            teamSetMeta(TeamSyncKeys::cursorKey, QString::number(page.cursor->reached));
        return {stamps, false};
    });
}

void EmailStore::teamApplyChannelRows(const TeamRemotePage &page)
{
    for (const TeamChannel &channel : page.channels) {
        if (channel.id.isEmpty() || channel.id.toUtf8().size() > kChannelIdentifierMaxBytes)
            continue;
        const std::optional<QString> description = TeamChannel::normalizedDescription(channel.description);
        if (!description)
            continue;
        const bool isProtected = page.protectedChannelID == channel.id;
        const std::optional<QString> name =
            teamValidatedStoredChannelName(isProtected ? protectedChannelName : channel.name);
        if (!name)
            continue;
        run("INSERT INTO team_channels (id, name, description, research_tools) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(id) DO NOTHING",
            {channel.id, *name, *description, channel.researchTools});
        if (isProtected) {
            // The default channel always exists under its fixed name.
            run("UPDATE team_channels SET name = ?2, created = 1, deleted = 0, delete_hlc = '', delete_op_id = '' "
                "WHERE id = ?1 AND (name != ?2 OR created != 1 OR deleted != 0)",
                {channel.id, protectedChannelName});
        } else {
            // A placeholder made by an early operation becomes the channel;
            // fields already set by operations keep their values.
            run("UPDATE team_channels SET created = 1, "
                "name = CASE WHEN name_hlc = '' THEN ?2 ELSE name END, "
                "description = CASE WHEN description_hlc = '' THEN ?3 ELSE description END, "
                "research_tools = CASE WHEN research_tools_hlc = '' THEN ?4 ELSE research_tools END "
                "WHERE id = ?1 AND created = 0",
                {channel.id, *name, *description, channel.researchTools});
        }
    }
}

QStringList EmailStore::teamApplyMessageRows(const TeamRemotePage &page)
{
    // ?1 id, ?2 channel, ?3 body, ?4 sender, ?5 sender name, ?6 sent at,
    // ?7 seq, ?8 mentions, ?9 refs, ?10 mutation stamp, ?11 create op id,
    // ?12 thread root, ?13 ownership repair, ?14 this account's member id.
    // In DO UPDATE, bare column names are the stored row's values.
#define SAME_CREATE "(create_op_id != '' AND create_op_id = ?11)"
#define EARLIER_CLAIM                                                                                              \
    "(?7 IS NOT NULL AND seq IS NOT NULL AND ?7 < seq AND NOT " SAME_CREATE " AND (create_op_id = '' OR ?13 = 1))"
    static const QByteArray upsert =
        "INSERT INTO team_chat_messages (id, channel_id, body, sender_member_id, sender_name, sent_at, seq, pending, "
        "mentions, refs, edited_at, mutation_hlc, create_op_id, thread_root_id, deleted, delete_hlc) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?9, NULL, ?10, ?11, ?12, 0, '') "
        "ON CONFLICT(id) DO UPDATE SET seq = ?7, sender_member_id = ?4, thread_root_id = ?12, "
        "create_op_id = CASE WHEN ?11 != '' THEN ?11 ELSE create_op_id END, "
        "channel_id = CASE WHEN " EARLIER_CLAIM " THEN ?2 ELSE channel_id END, "
        "body = CASE WHEN " EARLIER_CLAIM " THEN ?3 ELSE body END, "
        "sender_name = CASE WHEN " EARLIER_CLAIM " OR sender_name = '' THEN ?5 ELSE sender_name END, "
        "sent_at = CASE WHEN " EARLIER_CLAIM " THEN ?6 ELSE sent_at END, "
        "mentions = CASE WHEN " EARLIER_CLAIM " THEN ?8 ELSE mentions END, "
        "refs = CASE WHEN " EARLIER_CLAIM " THEN ?9 ELSE refs END, "
        "mutation_hlc = CASE WHEN " EARLIER_CLAIM " OR mutation_hlc = '' THEN ?10 ELSE mutation_hlc END, "
        "edited_at = CASE WHEN " EARLIER_CLAIM " THEN NULL ELSE edited_at END, "
        "deleted = CASE WHEN " EARLIER_CLAIM " THEN 0 ELSE deleted END, "
        "delete_hlc = CASE WHEN " EARLIER_CLAIM " THEN '' ELSE delete_hlc END "
        "WHERE " SAME_CREATE " OR " EARLIER_CLAIM
        " OR (create_op_id = '' AND seq = ?7)"
        " OR (create_op_id = '' AND seq IS NULL AND pending = 1 AND ?4 = ?14)";
#undef EARLIER_CLAIM
#undef SAME_CREATE

    QStringList stamps;
    for (const TeamChatMessage &message : page.messages) {
        // The create with the smaller server sequence owns an identifier;
        // a row already claimed by another create is taken over only while
        // the newcomer's sender has staged changes for it.
        const bool ownershipRepair =
            !query("SELECT 1 FROM team_chat_pending_mutations WHERE message_id = ? AND author_member_id = ? LIMIT 1",
                   {message.id, message.senderMemberId})
                 .isEmpty();
        run(upsert, {message.id, message.channelId, message.body, message.senderMemberId, message.senderName,
                     Json::secondsSince1970(message.sentAt), message.seq, teamEncodeJSON(message.mentions),
                     teamEncodeJSON(message.refs), message.mutationHLC, message.createOpID, message.threadRootID,
                     ownershipRepair, page.selfMemberID});
        if (sqlite3_changes(m_db.get()) > 0 && !message.mutationHLC.isEmpty())
            stamps.append(message.mutationHLC);
        if (!message.seq)
            continue;
        // This device's own create came back: acknowledged, but only when the
        // row is now that very create.
        const QString operationKey = message.createOpID.isEmpty() ? message.id : message.createOpID;
        run("UPDATE team_outbox SET pushed_seq = ?1, failed_at = NULL, failed_status = NULL, failed_message = '' "
            "WHERE op_id = ?2 AND (entity_id = ?3 OR entity_id = '') AND feature = 'chat' "
            "AND EXISTS (SELECT 1 FROM team_chat_messages WHERE id = ?3 AND seq = ?1 AND sender_member_id = ?4 "
            "AND create_op_id = ?2)",
            {*message.seq, operationKey, message.id, message.senderMemberId});
        teamRefreshChatMessagePending(message.id);
    }
    return stamps;
}

void EmailStore::teamApplyAcknowledgements(const TeamRemotePage &page)
{
    for (const TeamAcknowledgedOperation &acknowledged : page.acknowledgedOperations) {
        const Rows rows =
            query("SELECT entity_id, feature, payload FROM team_outbox WHERE op_id = ?", {acknowledged.opID});
        if (!rows.isEmpty()) {
            const Row &row = rows.first();
            const std::optional<QString> storedFeature = RowCells::optionalText(row, "feature");
            if (isStrictlyAcknowledged(storedFeature.value_or(QString())) || isStrictlyAcknowledged(acknowledged.feature)) {
                const std::optional<QString> storedEntity = RowCells::optionalText(row, "entity_id");
                const std::optional<QByteArray> storedPayload = RowCells::cell(row, "payload").blobValue();
                if (storedEntity == acknowledged.entityID && storedFeature == acknowledged.feature && storedPayload
                    && teamPayloadsSemanticallyEqual(*storedPayload, acknowledged.payload))
                    run("UPDATE team_outbox SET pushed_seq = ?, failed_at = NULL, failed_status = NULL, "
                        "failed_message = '' WHERE op_id = ? AND entity_id = ? AND feature = ? AND payload = ?",
                        {acknowledged.seq, acknowledged.opID, acknowledged.entityID, acknowledged.feature,
                         *storedPayload});
                continue;
            }
        }
        // Operations of this device the outbox no longer holds are recorded
        // as already pushed; their sequence stands in for the queue time.
        const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(acknowledged.payload);
        const bool requiresLifecycle = teamOperationRequiresChannelLifecycle(
            acknowledged.opID, acknowledged.entityID, acknowledged.feature, dependency.dependencyEntityID,
            acknowledged.payload, page.protectedChannelID);
        run("INSERT INTO team_outbox (op_id, entity_id, feature, dependency_entity_id, is_entity_create, "
            "requires_channel_lifecycle, payload, created_at, pushed_seq, enqueue_order, failed_at, failed_status, "
            "failed_message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
            "(SELECT COALESCE(MAX(enqueue_order), 0) + 1 FROM team_outbox), NULL, NULL, '') "
            "ON CONFLICT(op_id) DO UPDATE SET pushed_seq = excluded.pushed_seq, "
            "dependency_entity_id = excluded.dependency_entity_id, is_entity_create = excluded.is_entity_create, "
            "requires_channel_lifecycle = MAX(requires_channel_lifecycle, excluded.requires_channel_lifecycle), "
            "failed_at = NULL, failed_status = NULL, failed_message = ''",
            {acknowledged.opID, acknowledged.entityID, acknowledged.feature, dependency.dependencyEntityID,
             dependency.isEntityCreate, requiresLifecycle, acknowledged.payload, double(acknowledged.seq),
             acknowledged.seq});
        if (acknowledged.feature == TeamSyncKeys::chatFeature && !acknowledged.entityID.isEmpty())
            teamRefreshChatMessagePending(acknowledged.entityID);
    }
}
