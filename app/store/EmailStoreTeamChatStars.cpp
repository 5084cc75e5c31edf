// Messages by id and the member's private stars (bookmarks) of chat messages.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/TeamChatConditions.h"
#include "store/TeamChatLimits.h"

namespace {

constexpr qsizetype kStarIdMaxUtf8Bytes = 256;
// Identifiers bound per statement when messages are read by id.
constexpr qsizetype kVisibleMessageChunk = 500;

} // namespace

QList<TeamChatMessage> EmailStore::teamVisibleMessages(const QStringList &ids)
{
    std::lock_guard lock(m_mutex);
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    if (distinct.isEmpty())
        return {};

    QHash<QString, TeamChatMessage> found;
    for (const QStringList &chunk : SqlLists::chunked(distinct, kVisibleMessageChunk)) {
        const Rows rows = query("SELECT m.* FROM team_chat_messages m WHERE m.id IN ("
                                    + SqlLists::placeholders(chunk.size()) + ") AND m.deleted = 0 AND "
                                    + TeamChatConditions::rootOrThreadedReply("m"),
                                Parameters(chunk.cbegin(), chunk.cend()));
        for (const TeamChatMessage &message : teamDecodedMessages(rows))
            found.insert(message.id, message);
    }
    QList<TeamChatMessage> ordered;
    for (const QString &id : distinct) {
        const auto message = found.constFind(id);
        if (message != found.cend())
            ordered.append(*message);
    }
    return teamAttachReactions(ordered);
}

bool EmailStore::teamSetMessageStarred(const QString &messageID, bool starred)
{
    std::lock_guard lock(m_mutex);
    const qsizetype bytes = messageID.toUtf8().size();
    if (bytes == 0 || bytes > kStarIdMaxUtf8Bytes)
        return false;
    // Each inserted or deleted star row records a "saved" attention entry
    // through the table's triggers; an ignored insert records nothing.
    if (!starred) {
        run("DELETE FROM team_chat_stars WHERE message_id = ?", {messageID});
        return true;
    }
    const Rows starrable = query("SELECT 1 FROM team_chat_messages m JOIN team_channels c ON c.id = m.channel_id "
                                 "WHERE m.id = ? AND m.deleted = 0 AND " + TeamChatConditions::liveChannel("c")
                                     + " AND " + TeamChatConditions::rootOrThreadedReply("m") + " LIMIT 1",
                                 {messageID});
    if (starrable.isEmpty())
        return false;
    run("INSERT OR IGNORE INTO team_chat_stars (message_id, starred_at) VALUES (?, ?)",
        {messageID, Json::secondsSince1970(m_clock->now())});
    return true;
}

QSet<QString> EmailStore::teamStarredMessageIDs()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT s.message_id AS message_id FROM team_chat_stars s "
                            "JOIN team_chat_messages m ON m.id = s.message_id "
                            "JOIN team_channels c ON c.id = m.channel_id "
                            "WHERE m.deleted = 0 AND " + TeamChatConditions::liveChannel("c") + " AND "
                                + TeamChatConditions::rootOrThreadedReply("m"));
    QSet<QString> ids;
    for (const Row &row : rows) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "message_id"))
            ids.insert(*id);
    }
    return ids;
}

QList<TeamChatMessage> EmailStore::teamStarredMessages(const QString &channelID, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    const qint64 bounded =
        limit == TeamChatLimits::noLimit ? limit : std::clamp<qint64>(limit, 1, teamStarredMessagesMaxLimit);
    const Rows rows = query("SELECT m.* FROM team_chat_stars s "
                            "JOIN team_chat_messages m ON m.id = s.message_id "
                            "JOIN team_channels c ON c.id = m.channel_id "
                            "WHERE m.channel_id = ? AND m.deleted = 0 AND " + TeamChatConditions::liveChannel("c")
                                + " AND " + TeamChatConditions::rootOrThreadedReply("m")
                                + " ORDER BY s.starred_at DESC, m.sent_at DESC, m.id ASC LIMIT ?",
                            {channelID, bounded});
    return teamAttachReactions(teamDecodedMessages(rows));
}
