// Writing to the team chat mirror: sending, editing and deleting one's own
// messages and responding to messages. Each write and its outbox operation
// commit together, so the mirror and the outbox never disagree.
#include "store/EmailStore.h"

#include "chat/TeamChatAttachment.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"
#include "lab/TeamPlasmidDocument.h"
#include "store/RowCells.h"
#include "store/TeamChatConditions.h"
#include "store/TeamOutboxRecords.h"
#include "store/TeamSyncKeys.h"
#include "store/TaskRowValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {


// Clock stamps and op ids order as UTF-8 bytes, the way SQLite's BINARY
// collation compares the stored texts.
bool bytewiseLess(const QString &left, const QString &right)
{
    return left.toUtf8() < right.toUtf8();
}

StoreError threadUnavailable()
{
    return StoreError::sqlite(localized(QStringLiteral("The thread is no longer available for replies.")));
}

using TaskRowValues::optionalSeconds;

} // namespace

QString EmailStore::teamEncodeJSON(const QStringList &texts)
{
    if (texts.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QString EmailStore::teamEncodeJSON(const QList<TeamChatRef> &refs)
{
    if (refs.isEmpty())
        return QString();
    return QString::fromUtf8(TeamChatRef::encodeList(refs));
}

QString EmailStore::teamEncodeJSON(const QMap<QString, QString> &map)
{
    if (map.isEmpty())
        return QString();
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList EmailStore::teamDecodeJSONTexts(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList texts;
    for (const QJsonValue &element : document.array()) {
        if (!element.isString())
            return {}; // one bad element spoils the whole list
        texts.append(element.toString());
    }
    return texts;
}

QList<TeamChatRef> EmailStore::teamDecodeJSONRefs(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    try {
        return TeamChatRef::decodeList(text->toUtf8());
    } catch (const DecodingError &) {
        return {};
    }
}

bool EmailStore::teamChannelIsVisible(const QString &channelID)
{
    std::lock_guard lock(m_mutex);
    return !query("SELECT 1 FROM team_channels c WHERE c.id = ? AND " + TeamChatConditions::liveNamedChannel("c")
                      + " LIMIT 1",
                  {channelID})
                .isEmpty();
}

void EmailStore::teamEnqueueMessage(const TeamChatMessage &message, const QString &opID, const QByteArray &opPayload,
                                    const std::optional<QString> &protectedChannelID,
                                    const std::optional<TeamChatDraftSubmission> &draftSubmission)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);
    const bool lifecycle = teamChannelRequiresLifecycle(message.channelId, protectedChannelID);

    inTransaction([&] {
        if (!teamChannelIsVisible(message.channelId))
            throw StoreError::teamChannelUnavailable();
        const Rows channel = query("SELECT archived FROM team_channels WHERE id = ?", {message.channelId});
        if (!channel.isEmpty() && RowCells::cell(channel.first(), "archived").intValue() == 1)
            throw StoreError::teamChannelUnavailable();

        // Replies are one level deep and stay in their root's channel.
        if (!message.threadRootID.isEmpty()) {
            if (message.threadRootID == message.id)
                throw threadUnavailable();
            const Rows root = query("SELECT channel_id, thread_root_id, deleted FROM team_chat_messages WHERE id = ?",
                                    {message.threadRootID});
            if (root.isEmpty())
                throw threadUnavailable();
            const Row &row = root.first();
            if (RowCells::optionalText(row, "channel_id") != message.channelId
                || RowCells::optionalText(row, "thread_root_id") != QString()
                || RowCells::cell(row, "deleted").intValue() == 1)
                throw threadUnavailable();
        }

        // An upsert rather than INSERT OR REPLACE keeps the row number, so the
        // chat's full-text index follows the row through its update trigger.
        run("INSERT INTO team_chat_messages (id, channel_id, body, sender_member_id, sender_name, sent_at, seq, "
            "pending, mentions, refs, edited_at, mutation_hlc, deleted, delete_hlc, create_op_id, thread_root_id) "
            "VALUES (?, ?, ?, ?, ?, ?, NULL, 1, ?, ?, NULL, ?, 0, '', ?, ?) "
            "ON CONFLICT(id) DO UPDATE SET channel_id = excluded.channel_id, body = excluded.body, "
            "sender_member_id = excluded.sender_member_id, sender_name = excluded.sender_name, "
            "sent_at = excluded.sent_at, seq = NULL, pending = 1, mentions = excluded.mentions, "
            "refs = excluded.refs, edited_at = NULL, mutation_hlc = excluded.mutation_hlc, deleted = 0, "
            "delete_hlc = '', create_op_id = excluded.create_op_id, thread_root_id = excluded.thread_root_id",
            {message.id, message.channelId, message.body, message.senderMemberId, message.senderName,
             Json::secondsSince1970(message.sentAt), teamEncodeJSON(message.mentions), teamEncodeJSON(message.refs),
             message.mutationHLC, opID, message.threadRootID});

        teamEnqueueOutboxOperation(
            TeamOutboxOperation{opID, message.id, TeamSyncKeys::chatFeature, opPayload, dependency, lifecycle},
            TeamOutboxConflict::refresh);

        if (draftSubmission) {
            TeamChatDrafts drafts = teamChatDrafts(draftSubmission->accountID, draftSubmission->workspaceID);
            drafts.clearSubmitted(message.channelId, message.threadRootID, draftSubmission->text,
                                  draftSubmission->attachmentIDs);
            teamWriteChatDrafts(drafts, draftSubmission->accountID, draftSubmission->workspaceID);
        }
    });
}

bool EmailStore::teamEnqueueMessageMutation(const TeamChatMutation &mutation, const QString &opID,
                                            const QByteArray &opPayload,
                                            const std::optional<QString> &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);

    return inTransaction([&] {
        // Only messages of a usable channel: created, not deleted, not
        // archived, named.
        const Rows rows = query("SELECT m.sender_member_id, m.deleted, m.mutation_hlc, m.channel_id, m.refs, m.body "
                                "FROM team_chat_messages m JOIN team_channels c ON c.id = m.channel_id "
                                "WHERE m.id = ? AND " + TeamChatConditions::liveNamedChannel("c")
                                    + " AND c.archived = 0 LIMIT 1",
                                {mutation.messageID});
        if (rows.isEmpty())
            return false;
        const Row &row = rows.first();
        if (RowCells::optionalText(row, "sender_member_id") != mutation.authorMemberID
            || RowCells::cell(row, "deleted").intValue() == 1)
            return false;

        if (mutation.kind == TeamChatMutation::Kind::edit) {
            TeamPlasmidDocument::immutableSnapshotsPreserved(RowCells::text(row, "body"),
                                                             mutation.body.value_or(QString()));
            // A message may keep only its files: an edit without text is
            // accepted while a valid attachment stays.
            const QList<TeamChatAttachment> attachments =
                TeamChatAttachment::fromRefs(teamDecodeJSONRefs(RowCells::optionalText(row, "refs")));
            if (!mutation.body)
                return false;
            if (mutation.body->trimmed().isEmpty() && attachments.isEmpty())
                return false;
            if (!bytewiseLess(RowCells::text(row, "mutation_hlc"), mutation.hlc))
                return false;
            run("UPDATE team_chat_messages SET body = ?, mentions = ?, edited_at = ?, mutation_hlc = ?, pending = 1 "
                "WHERE id = ? AND sender_member_id = ? AND deleted = 0 AND mutation_hlc < ?",
                {*mutation.body, teamEncodeJSON(mutation.mentions), optionalSeconds(mutation.editedAt), mutation.hlc,
                 mutation.messageID, mutation.authorMemberID, mutation.hlc});
        } else {
            // A deletion is final: no clock condition, the tombstone stays.
            run("UPDATE team_chat_messages SET deleted = 1, delete_hlc = ?, pending = 1 "
                "WHERE id = ? AND sender_member_id = ? AND deleted = 0",
                {mutation.hlc, mutation.messageID, mutation.authorMemberID});
        }
        if (sqlite3_changes(m_db.get()) != 1)
            return false;

        const bool lifecycle =
            teamChannelRequiresLifecycle(RowCells::optionalText(row, "channel_id"), protectedChannelID);
        teamEnqueueOutboxOperation(
            TeamOutboxOperation{opID, mutation.messageID, TeamSyncKeys::chatFeature, opPayload, dependency, lifecycle},
            TeamOutboxConflict::refresh);
        return true;
    });
}

bool EmailStore::teamEnqueueReactionMutation(const TeamChatReactionMutation &mutation, const QByteArray &opPayload,
                                             const std::optional<QString> &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);
    if (mutation.opID.isEmpty() || mutation.messageID.isEmpty() || mutation.authorMemberID.isEmpty()
        || mutation.hlc.isEmpty())
        return false;

    return inTransaction([&] {
        // A live root, or a live reply whose root is a live root of the same
        // channel, in a usable channel.
        const Rows rows = query("SELECT m.channel_id AS channel_id FROM team_chat_messages m "
                                "JOIN team_channels c ON c.id = m.channel_id "
                                "WHERE m.id = ? AND m.deleted = 0 AND " + TeamChatConditions::liveNamedChannel("c")
                                    + " AND c.archived = 0 AND (m.thread_root_id = '' OR EXISTS (SELECT 1 "
                                      "FROM team_chat_messages p WHERE p.id = m.thread_root_id "
                                      "AND p.channel_id = m.channel_id AND p.thread_root_id = '' AND p.deleted = 0)) "
                                      "LIMIT 1",
                                {mutation.messageID});
        if (rows.isEmpty())
            return false;
        const bool lifecycle =
            teamChannelRequiresLifecycle(RowCells::optionalText(rows.first(), "channel_id"), protectedChannelID);

        const bool changed = teamReduceReactionMutation(mutation);
        // The same operation enqueued again (its row already queued) only
        // refreshes that row.
        const bool queued = !query("SELECT 1 FROM team_outbox WHERE op_id = ?", {mutation.opID}).isEmpty();
        if (!changed && !queued)
            return false;
        const QString entityID = QStringLiteral("reaction:") + mutation.messageID + u':' + mutation.authorMemberID;
        teamEnqueueOutboxOperation(TeamOutboxOperation{mutation.opID, entityID, TeamSyncKeys::chatFeature, opPayload, dependency,
                                                       lifecycle},
                                   TeamOutboxConflict::refreshWithFeature);
        return true;
    });
}

bool EmailStore::teamReduceReactionMutation(const TeamChatReactionMutation &mutation)
{
    std::lock_guard lock(m_mutex);
    if (mutation.opID.isEmpty() || mutation.messageID.isEmpty() || mutation.authorMemberID.isEmpty()
        || mutation.hlc.isEmpty())
        return false;
    const Rows stored = query("SELECT hlc, op_id FROM team_chat_reactions WHERE message_id = ? AND member_id = ?",
                              {mutation.messageID, mutation.authorMemberID});
    const QString storedHLC = stored.isEmpty() ? QString() : RowCells::text(stored.first(), "hlc");
    const QString storedOpID = stored.isEmpty() ? QString() : RowCells::text(stored.first(), "op_id");
    const bool wins = bytewiseLess(storedHLC, mutation.hlc)
        || (storedHLC == mutation.hlc && bytewiseLess(storedOpID, mutation.opID));
    if (!wins)
        return false;
    // The database checks the same winning condition against the stored pair.
    run("INSERT INTO team_chat_reactions (message_id, member_id, reaction, active, hlc, op_id) "
        "VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(message_id, member_id) DO UPDATE SET reaction = excluded.reaction, active = excluded.active, "
        "hlc = excluded.hlc, op_id = excluded.op_id "
        "WHERE excluded.hlc > team_chat_reactions.hlc "
        "OR (excluded.hlc = team_chat_reactions.hlc AND excluded.op_id > team_chat_reactions.op_id)",
        {mutation.messageID, mutation.authorMemberID, toRaw(mutation.reaction), mutation.isActive, mutation.hlc,
         mutation.opID});
    return sqlite3_changes(m_db.get()) == 1;
}
