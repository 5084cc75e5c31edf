// The read side of the team chat mirror: channels, root pages and windows,
// threads, and the row decoder every chat reader shares.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/TeamChatConditions.h"
#include "store/TeamChatLimits.h"
#include "store/TaskRowValues.h"

namespace {

// The four reply aggregates of a root row "m", over the live replies of its
// own channel. Unread replies are acknowledged ones of other senders without
// a receipt; "this member" is the stored self member id.
#define TEAM_REPLIES_OF_M                                                                                              \
    "FROM team_chat_messages r WHERE r.thread_root_id = m.id AND r.channel_id = m.channel_id AND r.deleted = 0"
const char kReplyAggregates[] =
    "(SELECT COUNT(*) " TEAM_REPLIES_OF_M ") AS reply_count, "
    "(SELECT COUNT(*) " TEAM_REPLIES_OF_M " AND r.seq IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM team_chat_reads rd WHERE rd.message_id = r.id) "
    "AND r.sender_member_id != COALESCE((SELECT value FROM team_sync_meta WHERE key = 'self-member-id'), '')"
    ") AS unread_reply_count, "
    "(SELECT group_concat(DISTINCT r.sender_member_id) " TEAM_REPLIES_OF_M ") AS reply_participants, "
    "(SELECT MAX(r.sent_at) " TEAM_REPLIES_OF_M ") AS last_reply_at";
#undef TEAM_REPLIES_OF_M

QByteArray rootSelect()
{
    return QByteArray("SELECT m.*, ") + kReplyAggregates + " FROM team_chat_messages m ";
}

std::optional<QDateTime> optionalTime(const EmailStore::Row &row, const char *column)
{
    if (const std::optional<double> seconds = RowCells::real(row, column))
        return Json::fromSecondsSince1970(*seconds);
    return std::nullopt;
}

bool isExactlyOne(const EmailStore::Row &row, const char *column)
{
    return RowCells::cell(row, column).intValue() == 1;
}

using TaskRowValues::seconds;

} // namespace

std::optional<TeamChatMessage> EmailStore::teamChatMessage(const Row &row)
{
    const std::optional<QString> id = RowCells::optionalText(row, "id");
    const std::optional<QString> channelId = RowCells::optionalText(row, "channel_id");
    const std::optional<QString> body = RowCells::optionalText(row, "body");
    const std::optional<QDateTime> sentAt = optionalTime(row, "sent_at");
    if (!id || !channelId || !body || !sentAt)
        return std::nullopt;

    TeamChatMessage message;
    message.id = *id;
    message.channelId = *channelId;
    message.body = *body;
    message.senderMemberId = RowCells::text(row, "sender_member_id");
    message.senderName = RowCells::text(row, "sender_name");
    message.sentAt = *sentAt;
    message.seq = RowCells::cell(row, "seq").intValue();
    message.pending = isExactlyOne(row, "pending");
    message.mentions = teamDecodeJSONTexts(RowCells::optionalText(row, "mentions"));
    message.refs = teamDecodeJSONRefs(RowCells::optionalText(row, "refs"));
    message.editedAt = optionalTime(row, "edited_at");
    message.mutationHLC = RowCells::text(row, "mutation_hlc");
    message.createOpID = RowCells::text(row, "create_op_id");
    message.threadRootID = RowCells::text(row, "thread_root_id");
    message.replyCount = int(RowCells::integer(row, "reply_count"));
    message.unreadReplyCount = int(RowCells::integer(row, "unread_reply_count"));
    if (const std::optional<QString> participants = RowCells::optionalText(row, "reply_participants")) {
        QStringList members = participants->split(u',', Qt::SkipEmptyParts);
        std::sort(members.begin(), members.end());
        message.replyParticipantMemberIDs = members;
    }
    message.lastReplyAt = optionalTime(row, "last_reply_at");
    message.isDeleted = isExactlyOne(row, "deleted");
    return message;
}

QList<TeamChatMessage> EmailStore::teamDecodedMessages(const Rows &rows)
{
    QList<TeamChatMessage> messages;
    messages.reserve(rows.size());
    for (const Row &row : rows) {
        if (std::optional<TeamChatMessage> message = teamChatMessage(row))
            messages.append(std::move(*message));
    }
    return messages;
}

QList<TeamChannel> EmailStore::teamChannels()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT id, name, description, research_tools, archived FROM team_channels "
                            "WHERE created = 1 AND deleted = 0 AND name != '' "
                            "ORDER BY name COLLATE NOCASE, id");
    QList<TeamChannel> channels;
    for (const Row &row : rows) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        const std::optional<QString> name = RowCells::optionalText(row, "name");
        if (!id || !name)
            continue;
        channels.append(TeamChannel{*id, *name, RowCells::text(row, "description"),
                                    isExactlyOne(row, "research_tools"), isExactlyOne(row, "archived")});
    }
    return channels;
}

std::pair<double, QString> EmailStore::teamAnchoredRootCursor(const QString &channelID,
                                                              const TeamChatMessageCursor &cursor)
{
    const Rows rows = query("SELECT sent_at FROM team_chat_messages "
                            "WHERE id = ? AND channel_id = ? AND thread_root_id = '' LIMIT 1",
                            {cursor.id, channelID});
    if (!rows.isEmpty()) {
        if (const std::optional<double> stored = RowCells::real(rows.first(), "sent_at"))
            return {*stored, cursor.id};
    }
    return {seconds(cursor.sentAt), cursor.id};
}

std::pair<double, QString> EmailStore::teamAnchoredReplyCursor(const TeamChatMessage &root,
                                                               const TeamChatMessageCursor &cursor)
{
    const Rows rows = query("SELECT sent_at FROM team_chat_messages "
                            "WHERE id = ? AND channel_id = ? AND thread_root_id = ? LIMIT 1",
                            {cursor.id, root.channelId, root.id});
    if (!rows.isEmpty()) {
        if (const std::optional<double> stored = RowCells::real(rows.first(), "sent_at"))
            return {*stored, cursor.id};
    }
    return {seconds(cursor.sentAt), cursor.id};
}

TeamChatRootPage EmailStore::teamChannelRootPage(const QString &channelID,
                                                 const std::optional<TeamChatMessageCursor> &before, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit < 1)
        return {};
    // One row beyond the page tells whether older roots exist, without a count.
    const qint64 fetch = limit == TeamChatLimits::noLimit ? limit : limit + 1;
    QByteArray sql = rootSelect() + "WHERE m.channel_id = ? AND " + TeamChatConditions::listedRoot("m");
    Parameters parameters{channelID};
    if (before) {
        const auto [boundary, id] = teamAnchoredRootCursor(channelID, *before);
        sql += " AND (m.sent_at < ? OR (m.sent_at = ? AND m.id < ?))";
        parameters << boundary << boundary << id;
    }
    sql += " ORDER BY m.sent_at DESC, m.id DESC LIMIT ?";
    parameters << fetch;
    const Rows rows = query("SELECT * FROM (" + sql + ") ORDER BY sent_at ASC, id ASC", parameters);

    TeamChatRootPage page;
    page.messages = teamDecodedMessages(rows);
    if (page.messages.size() > limit) {
        page.hasOlderMessages = true;
        page.messages.removeFirst();
    }
    page.messages = teamAttachReactions(page.messages);
    return page;
}

TeamChatRootPage EmailStore::teamChannelRootWindow(const QString &channelID, const TeamChatMessageCursor &startingAt)
{
    std::lock_guard lock(m_mutex);
    const auto [boundary, id] = teamAnchoredRootCursor(channelID, startingAt);
    const QByteArray listed = TeamChatConditions::listedRoot("m");
    const Rows rows = query(rootSelect() + "WHERE m.channel_id = ? AND " + listed
                                + " AND (m.sent_at > ? OR (m.sent_at = ? AND m.id >= ?)) "
                                  "ORDER BY m.sent_at ASC, m.id ASC",
                            {channelID, boundary, boundary, id});
    const Rows older = query("SELECT EXISTS (SELECT 1 FROM team_chat_messages m WHERE m.channel_id = ? AND " + listed
                                 + " AND (m.sent_at < ? OR (m.sent_at = ? AND m.id < ?))) AS older",
                             {channelID, boundary, boundary, id});
    TeamChatRootPage page;
    page.messages = teamAttachReactions(teamDecodedMessages(rows));
    page.hasOlderMessages = !older.isEmpty() && RowCells::integer(older.first(), "older") == 1;
    return page;
}

std::optional<TeamChatMessage> EmailStore::teamThreadRoot(const QString &rootMessageID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows =
        query(rootSelect() + "WHERE m.id = ? AND " + TeamChatConditions::listedRoot("m") + " LIMIT 1", {rootMessageID});
    if (rows.isEmpty())
        return std::nullopt;
    return teamChatMessage(rows.first());
}

std::optional<TeamChatThreadPage> EmailStore::teamThreadPage(const QString &rootMessageID,
                                                             const std::optional<TeamChatMessageCursor> &before,
                                                             qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit < 1)
        return std::nullopt;
    const std::optional<TeamChatMessage> root = teamThreadRoot(rootMessageID);
    if (!root)
        return std::nullopt;
    const qint64 fetch = limit == TeamChatLimits::noLimit ? limit : limit + 1;
    QByteArray sql = "SELECT * FROM team_chat_messages WHERE thread_root_id = ? AND channel_id = ? AND deleted = 0";
    Parameters parameters{root->id, root->channelId};
    if (before) {
        const auto [boundary, id] = teamAnchoredReplyCursor(*root, *before);
        sql += " AND (sent_at < ? OR (sent_at = ? AND id < ?))";
        parameters << boundary << boundary << id;
    }
    sql += " ORDER BY sent_at DESC, id DESC LIMIT ?";
    parameters << fetch;
    const Rows rows = query(sql, parameters);

    TeamChatThreadPage page;
    page.hasOlderReplies = rows.size() > limit;
    QList<TeamChatMessage> newestFirst = teamDecodedMessages(limit < rows.size() ? rows.first(limit) : rows);
    std::reverse(newestFirst.begin(), newestFirst.end());
    QList<TeamChatMessage> withReactions = teamAttachReactions(QList<TeamChatMessage>{*root} + newestFirst);
    page.root = withReactions.takeFirst();
    page.replies = withReactions;
    return page;
}

std::optional<TeamChatThreadPage> EmailStore::teamThreadWindow(const QString &rootMessageID,
                                                               const TeamChatMessageCursor &startingAt)
{
    std::lock_guard lock(m_mutex);
    const std::optional<TeamChatMessage> root = teamThreadRoot(rootMessageID);
    if (!root)
        return std::nullopt;
    const auto [boundary, id] = teamAnchoredReplyCursor(*root, startingAt);
    const Rows rows = query("SELECT * FROM team_chat_messages WHERE thread_root_id = ? AND channel_id = ? "
                            "AND deleted = 0 AND (sent_at > ? OR (sent_at = ? AND id >= ?)) "
                            "ORDER BY sent_at ASC, id ASC",
                            {root->id, root->channelId, boundary, boundary, id});
    QList<TeamChatMessage> withReactions =
        teamAttachReactions(QList<TeamChatMessage>{*root} + teamDecodedMessages(rows));
    TeamChatThreadPage page;
    page.root = withReactions.takeFirst();
    page.replies = withReactions;
    page.hasOlderReplies = page.replies.size() < page.root.replyCount;
    return page;
}

QList<TeamChatMessage> EmailStore::teamThreadMessages(const QString &rootMessageID, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    const std::optional<TeamChatThreadPage> page = teamThreadPage(rootMessageID, std::nullopt, limit);
    if (!page)
        return {};
    return QList<TeamChatMessage>{page->root} + page->replies;
}

QList<TeamChatMessage> EmailStore::teamAttachReactions(const QList<TeamChatMessage> &messages)
{
    std::lock_guard lock(m_mutex);
    if (messages.isEmpty())
        return {};
    QSet<QString> liveIds;
    for (const TeamChatMessage &message : messages) {
        if (!message.isDeleted)
            liveIds.insert(message.id);
    }
    QStringList ids = liveIds.values();
    std::sort(ids.begin(), ids.end());

    // message id → kind → members, in row order (reaction text, then member).
    QHash<QString, QHash<TeamChatReactionKind, QStringList>> members;
    for (const QStringList &chunk : SqlLists::chunked(ids, teamReactionLookupChunk)) {
        const Rows rows = query("SELECT message_id, member_id, reaction FROM team_chat_reactions "
                                "WHERE active = 1 AND message_id IN ("
                                    + SqlLists::placeholders(chunk.size()) + ") ORDER BY reaction, member_id",
                                Parameters(chunk.cbegin(), chunk.cend()));
        for (const Row &row : rows) {
            const std::optional<QString> messageId = RowCells::optionalText(row, "message_id");
            const std::optional<QString> memberId = RowCells::optionalText(row, "member_id");
            const std::optional<QString> reaction = RowCells::optionalText(row, "reaction");
            if (!messageId || !memberId || !reaction || memberId->isEmpty())
                continue;
            const std::optional<TeamChatReactionKind> kind = fromRaw<TeamChatReactionKind>(*reaction);
            if (!kind)
                continue;
            members[*messageId][*kind].append(*memberId);
        }
    }

    // Only the visible kinds are shown; "agree" and "disagree" never are.
    static const TeamChatReactionKind visibleKinds[] = {TeamChatReactionKind::acknowledged,
                                                        TeamChatReactionKind::question};
    QList<TeamChatMessage> result = messages;
    for (TeamChatMessage &message : result) {
        message.reactions.clear();
        if (message.isDeleted)
            continue;
        const QHash<TeamChatReactionKind, QStringList> byKind = members.value(message.id);
        for (const TeamChatReactionKind kind : visibleKinds) {
            const QStringList kindMembers = byKind.value(kind);
            if (!kindMembers.isEmpty())
                message.reactions.append(TeamChatReactionSummary{kind, kindMembers});
        }
    }
    return result;
}
