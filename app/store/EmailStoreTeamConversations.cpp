// The member's cached conversation list and the chat's activity feed.
#include "store/EmailStore.h"

#include "store/RowCells.h"
#include "store/TeamChatConditions.h"

namespace {

const QString kConversationsKey = QStringLiteral("conversations");

} // namespace

void EmailStore::teamStoreConversations(const QList<TeamConversation> &conversations)
{
    std::lock_guard lock(m_mutex);
    run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, ?)",
        {kConversationsKey, QString::fromUtf8(TeamConversation::encodeList(conversations))});
}

QList<TeamConversation> EmailStore::teamStoredConversations()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT value FROM team_sync_meta WHERE key = ?", {kConversationsKey});
    if (rows.isEmpty())
        return {};
    const std::optional<QString> text = RowCells::optionalText(rows.first(), "value");
    if (!text)
        return {};
    return TeamConversation::decodeList(text->toUtf8());
}

QList<TeamChatActivityItem> EmailStore::teamActivity(const QString &selfMemberID, qint64 limit, qint64 offset,
                                                     const QString &filter, bool unreadOnly,
                                                     const TeamSyncClient::MemberChannelAccess &channelAccess)
{
    std::lock_guard lock(m_mutex);
    const qint64 pageSize = std::clamp<qint64>(limit, 1, teamActivityMaxLimit);
    const qint64 skip = std::max<qint64>(offset, 0);
    const TeamSQLCondition allowed = teamAllowedChannelSQL("m.channel_id", channelAccess);

    // Candidates: acknowledged messages of others in live allowed channels,
    // roots or threaded replies, that mention the member or reply in a thread
    // the member follows. A mentions text that is not a JSON array names
    // nobody.
    QByteArray sql =
        "SELECT * FROM (SELECT m.*, (NOT " + TeamChatConditions::hasReceipt("m") + ") AS unread, "
        "EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(m.mentions) THEN "
        "CASE WHEN json_type(m.mentions) = 'array' THEN m.mentions ELSE '[]' END ELSE '[]' END) j "
        "WHERE j.type = 'text' AND j.value = ?) AS mentioned, "
        "(m.thread_root_id != '' AND EXISTS (SELECT 1 FROM team_chat_attention f WHERE f.kind = 'follow' "
        "AND f.value = 1 AND f.target_id = m.thread_root_id)) AS followed "
        "FROM team_chat_messages m JOIN team_channels c ON c.id = m.channel_id "
        "WHERE " + TeamChatConditions::liveChannel("c") + " AND m.deleted = 0 AND m.seq IS NOT NULL "
        "AND m.sender_member_id != ? AND " + TeamChatConditions::rootOrThreadedReply("m") + " AND " + allowed.sql
        + ") WHERE (mentioned = 1 OR followed = 1)";
    if (unreadOnly)
        sql += " AND unread = 1";
    if (filter == u"mentions")
        sql += " AND mentioned = 1";
    else if (filter == u"threads")
        sql += " AND followed = 1";
    sql += " ORDER BY sent_at DESC, id ASC LIMIT ? OFFSET ?";

    Parameters parameters{selfMemberID, selfMemberID};
    parameters << allowed.parameters << pageSize << skip;
    QList<TeamChatActivityItem> items;
    for (const Row &row : query(sql, parameters)) {
        std::optional<TeamChatMessage> message = teamChatMessage(row);
        if (!message)
            continue;
        items.append(TeamChatActivityItem{*message, RowCells::cell(row, "unread").intValue() == 1,
                                          RowCells::cell(row, "mentioned").intValue() == 1});
    }
    return items;
}
