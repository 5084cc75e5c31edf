// Per-message read receipts of the team chat and the unread figures built on
// them. The server sequence is never a reading position: roots and replies
// share one sequence, so a high-numbered root can be on screen while a lower
// reply is still hidden in a closed thread.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/TeamChatConditions.h"

namespace {

// A message that can be unread for `self` (bound as the next parameter): it
// has a sequence, is not deleted and was sent by someone else.
QByteArray countable(const char *m)
{
    const QByteArray a(m);
    return "(" + a + ".seq IS NOT NULL AND " + a + ".deleted = 0 AND " + a + ".sender_member_id != ?)";
}

// id → count, skipping rows whose id is not text or whose count is no number.
QHash<QString, qint64> countsByKey(const EmailStore::Rows &rows, const char *keyColumn)
{
    QHash<QString, qint64> counts;
    for (const EmailStore::Row &row : rows) {
        const std::optional<QString> key = RowCells::optionalText(row, keyColumn);
        const std::optional<qint64> count = RowCells::cell(row, "unread").intValue();
        if (key && count)
            counts.insert(*key, *count);
    }
    return counts;
}

} // namespace

void EmailStore::teamMarkChannelRead(const QString &channelID, qint64 upTo)
{
    std::lock_guard lock(m_mutex);
    // Roots only, whoever sent them and whether deleted or not; replies keep
    // their own state.
    run("INSERT OR IGNORE INTO team_chat_reads (message_id, read_at) "
        "SELECT id, ? FROM team_chat_messages WHERE channel_id = ? AND thread_root_id = '' "
        "AND seq IS NOT NULL AND seq <= ?",
        {Json::secondsSince1970(m_clock->now()), channelID, upTo});
}

qint64 EmailStore::teamMarkMessagesRead(const QStringList &messageIDs, const QString &channelID,
                                        const QString &selfMemberID, const QDateTime &at)
{
    std::lock_guard lock(m_mutex);
    QSet<QString> distinct;
    for (const QString &id : messageIDs) {
        if (!id.isEmpty())
            distinct.insert(id);
    }
    QStringList ids = distinct.values();
    std::sort(ids.begin(), ids.end());
    if (ids.isEmpty() || channelID.isEmpty())
        return 0;

    const double readAt = Json::secondsSince1970(at);
    return inTransaction([&] {
        qint64 inserted = 0;
        for (const QStringList &chunk : SqlLists::chunked(ids, teamReadReceiptChunk)) {
            Parameters parameters{readAt};
            for (const QString &id : chunk)
                parameters << id;
            parameters << channelID << selfMemberID;
            run("INSERT OR IGNORE INTO team_chat_reads (message_id, read_at) "
                "SELECT m.id, ? FROM team_chat_messages m WHERE m.id IN (" + SqlLists::placeholders(chunk.size())
                    + ") AND m.channel_id = ? AND " + countable("m"),
                parameters);
            // Rows the receipt trigger writes are not counted here.
            inserted += sqlite3_changes(m_db.get());
        }
        return inserted;
    });
}

QHash<QString, qint64> EmailStore::teamUnreadCounts(const QString &selfMemberID)
{
    std::lock_guard lock(m_mutex);
    // Replies count toward their channel like roots, also when their root is
    // deleted; mutes and channel access are the caller's to apply.
    const Rows rows = query("SELECT m.channel_id AS channel_id, COUNT(*) AS unread FROM team_chat_messages m "
                            "JOIN team_channels c ON c.id = m.channel_id WHERE "
                                + TeamChatConditions::liveNamedChannel("c") + " AND " + countable("m") + " AND NOT "
                                + TeamChatConditions::hasReceipt("m") + " AND "
                                + TeamChatConditions::rootOrThreadedReply("m") + " GROUP BY m.channel_id",
                            {selfMemberID});
    return countsByKey(rows, "channel_id");
}

QHash<QString, qint64> EmailStore::teamUnreadReplyCounts(const QString &channelID, const QString &selfMemberID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT m.thread_root_id AS root_id, COUNT(*) AS unread FROM team_chat_messages m "
                            "WHERE m.channel_id = ? AND m.thread_root_id != '' AND " + countable("m") + " AND NOT "
                                + TeamChatConditions::hasReceipt("m")
                                + " AND EXISTS (SELECT 1 FROM team_chat_messages p WHERE p.id = m.thread_root_id "
                                  "AND p.channel_id = m.channel_id AND p.thread_root_id = '') "
                                  "GROUP BY m.thread_root_id",
                            {channelID, selfMemberID});
    return countsByKey(rows, "root_id");
}

std::optional<qint64> EmailStore::teamFirstUnreadRootSequence(const QString &channelID, const QString &selfMemberID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT root.seq AS seq FROM team_chat_messages root "
                            "WHERE root.channel_id = ? AND root.seq IS NOT NULL AND "
                                + TeamChatConditions::listedRoot("root")
                                + " AND ((root.deleted = 0 AND root.sender_member_id != ? AND NOT "
                                + TeamChatConditions::hasReceipt("root")
                                + ") OR EXISTS (SELECT 1 FROM team_chat_messages m WHERE m.thread_root_id = root.id "
                                  "AND m.channel_id = root.channel_id AND " + countable("m") + " AND NOT "
                                + TeamChatConditions::hasReceipt("m") + ")) ORDER BY root.seq, root.id LIMIT 1",
                            {channelID, selfMemberID, selfMemberID});
    if (rows.isEmpty())
        return std::nullopt;
    return RowCells::cell(rows.first(), "seq").intValue();
}
