// The member's private attention records (read, saved, mute, follow) and their
// synchronisation through the lab server's attention log.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/TeamChatConditions.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kMigratedKey = QStringLiteral("attention-migrated-v1");
const QString kAccessKey = QStringLiteral("attention-access");
const QString kCursorKey = QStringLiteral("attention-cursor");
const QString kEpochKey = QStringLiteral("attention-epoch");
// Present only inside the merge's transaction: the receipt and star triggers
// then stay silent, so pulled marks do not echo back as local changes.
const QString kApplyingKey = QStringLiteral("attention-applying");

constexpr qsizetype kTargetMaxUtf8Bytes = 256;

// Migrated and trigger-made records carry a stamp that loses against every
// real one, so any pulled record for the same target replaces them.
const char kMigrationClock[] = "0000000000000-0000-migration";

QString teamChatAttentionLowerUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// A decimal signed 64-bit integer with an optional sign; anything else is 0.
qint64 parseCursor(const std::optional<QString> &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!text || !decimal.match(*text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? value : 0;
}

std::optional<QString> metaValue(const EmailStore::Rows &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return RowCells::optionalText(rows.first(), "value");
}

} // namespace

void EmailStore::teamPrepareAttention(const QSet<QString> &legacyMutes)
{
    std::lock_guard lock(m_mutex);
    QStringList mutes = legacyMutes.values();
    std::sort(mutes.begin(), mutes.end());
    inTransaction([&] {
        if (!query("SELECT 1 FROM team_sync_meta WHERE key = ?", {kMigratedKey}).isEmpty())
            return;
        // Existing records are kept: the migration only fills gaps.
        run("INSERT OR IGNORE INTO team_chat_attention (kind, target_id, value, hlc, op_id) "
            "SELECT 'read', message_id, 1, ?, lower(hex(randomblob(16))) FROM team_chat_reads",
            {kMigrationClock});
        run("INSERT OR IGNORE INTO team_chat_attention (kind, target_id, value, hlc, op_id) "
            "SELECT 'saved', message_id, 1, ?, lower(hex(randomblob(16))) FROM team_chat_stars",
            {kMigrationClock});
        for (const QString &channel : mutes) {
            run("INSERT OR IGNORE INTO team_chat_attention (kind, target_id, value, hlc, op_id) "
                "VALUES ('mute', ?, 1, ?, ?)",
                {channel, kMigrationClock, teamChatAttentionLowerUuid()});
        }
        run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, '1')", {kMigratedKey});
    });
}

void EmailStore::teamSetAttention(const QString &kind, const QString &targetID, bool value)
{
    std::lock_guard lock(m_mutex);
    const qsizetype bytes = targetID.toUtf8().size();
    if ((kind != u"mute" && kind != u"follow") || bytes == 0 || bytes > kTargetMaxUtf8Bytes)
        return;
    // A native stamp: later than every stored record, also when this
    // computer's clock runs behind the devices whose records were pulled.
    const qint64 nowMillis = m_clock->now().toSecsSinceEpoch() * 1000;
    run("INSERT INTO team_chat_attention (kind, target_id, value, hlc, op_id, pending, blocked) "
        "VALUES (?, ?, ?, printf('%013d-0000-native', max(?, COALESCE((SELECT CAST(substr(max(hlc), 1, 13) AS INTEGER) "
        "FROM team_chat_attention), 0) + 1)), ?, 1, 0) "
        "ON CONFLICT (kind, target_id) DO UPDATE SET value = excluded.value, hlc = excluded.hlc, "
        "op_id = excluded.op_id, pending = 1, blocked = 0",
        {kind, targetID, value, nowMillis, teamChatAttentionLowerUuid()});
}

QSet<QString> EmailStore::teamAttentionIDs(const QString &kind)
{
    std::lock_guard lock(m_mutex);
    QSet<QString> ids;
    for (const Row &row : query("SELECT target_id FROM team_chat_attention WHERE kind = ? AND value = 1", {kind})) {
        if (const std::optional<QString> target = RowCells::optionalText(row, "target_id"))
            ids.insert(*target);
    }
    return ids;
}

qint64 EmailStore::teamAttentionCursor(const QString &accessKey)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> storedAccess =
        metaValue(query("SELECT value FROM team_sync_meta WHERE key = ?", {kAccessKey}));
    if (storedAccess != accessKey) {
        // Access changed: pull from the beginning and offer every record the
        // server refused before once more.
        inTransaction([&] {
            run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, ?)", {kAccessKey, accessKey});
            run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, '0')", {kCursorKey});
            run("UPDATE team_chat_attention SET blocked = 0");
        });
    }
    return parseCursor(metaValue(query("SELECT value FROM team_sync_meta WHERE key = ?", {kCursorKey})));
}

QList<TeamAttentionRecord> EmailStore::teamAttentionBatch(const TeamSyncClient::MemberChannelAccess &channelAccess)
{
    std::lock_guard lock(m_mutex);
    // A mute names its channel; the other kinds name a message, whose
    // channel counts only once the server has ordered the message.
    const TeamSQLCondition allowed = teamAllowedChannelSQL("c.id", channelAccess);
    Parameters parameters = allowed.parameters;
    parameters << teamAttentionBatchLimit;
    const Rows rows = query("SELECT a.kind, a.target_id, a.value, a.hlc, a.op_id FROM team_chat_attention a "
                            "JOIN team_channels c ON c.id = CASE WHEN a.kind = 'mute' THEN a.target_id ELSE "
                            "(SELECT m.channel_id FROM team_chat_messages m WHERE m.id = a.target_id "
                            "AND m.seq IS NOT NULL) END "
                            "WHERE a.pending = 1 AND a.blocked = 0 AND " + TeamChatConditions::liveChannel("c")
                                + " AND " + allowed.sql + " ORDER BY a.hlc, a.op_id LIMIT ?",
                            parameters);
    QList<TeamAttentionRecord> records;
    for (const Row &row : rows) {
        if (std::optional<TeamAttentionRecord> record = teamAttentionRecord(row))
            records.append(*record);
    }
    return records;
}

bool EmailStore::teamMergeAttention(const QList<TeamAttentionRecord> &records, const QStringList &acknowledged,
                                    const QStringList &unavailable, const std::optional<TeamAttentionPage> &page)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    return inTransaction([&] {
        if (page) {
            const std::optional<QString> storedEpoch =
                metaValue(query("SELECT value FROM team_sync_meta WHERE key = ?", {kEpochKey}));
            const qint64 storedCursor =
                parseCursor(metaValue(query("SELECT value FROM team_sync_meta WHERE key = ?", {kCursorKey})));
            const bool reset = (storedEpoch && *storedEpoch != page->logEpoch) || page->head < storedCursor;
            run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, ?)", {kEpochKey, page->logEpoch});
            run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, ?)",
                {kCursorKey, reset ? QStringLiteral("0") : QString::number(page->next)});
            if (reset) {
                // The server lost its log: push the whole state again.
                run("UPDATE team_chat_attention SET pending = 1, blocked = 0");
                return true;
            }
        }
        // An acknowledgement names the op id it answers; a newer local change
        // has another op id and stays pending.
        for (const QString &opId : acknowledged)
            run("UPDATE team_chat_attention SET pending = 0, blocked = 0 WHERE op_id = ?", {opId});
        for (const QString &opId : unavailable)
            run("UPDATE team_chat_attention SET blocked = 1 WHERE op_id = ?", {opId});

        run("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, '1')", {kApplyingKey});
        for (const TeamAttentionRecord &record : records) {
            // Last writer wins by (hlc, op id); a newer local change stays
            // and remains pending.
            run("INSERT INTO team_chat_attention (kind, target_id, value, hlc, op_id, pending, blocked) "
                "VALUES (?, ?, ?, ?, ?, 0, 0) "
                "ON CONFLICT (kind, target_id) DO UPDATE SET value = excluded.value, hlc = excluded.hlc, "
                "op_id = excluded.op_id, pending = 0, blocked = 0 "
                "WHERE excluded.hlc > team_chat_attention.hlc "
                "OR (excluded.hlc = team_chat_attention.hlc AND excluded.op_id > team_chat_attention.op_id)",
                {record.kind, record.targetId, record.value, record.hlc, record.opId});
            const Rows stored = query("SELECT value FROM team_chat_attention WHERE kind = ? AND target_id = ?",
                                      {record.kind, record.targetId});
            const bool marked = !stored.isEmpty() && RowCells::cell(stored.first(), "value").intValue() == 1;
            if (record.kind == u"read" && marked) {
                run("INSERT OR IGNORE INTO team_chat_reads (message_id, read_at) VALUES (?, ?)",
                    {record.targetId, now});
            } else if (record.kind == u"saved") {
                if (marked) {
                    run("INSERT OR IGNORE INTO team_chat_stars (message_id, starred_at) VALUES (?, ?)",
                        {record.targetId, now});
                } else {
                    run("DELETE FROM team_chat_stars WHERE message_id = ?", {record.targetId});
                }
            }
        }
        run("DELETE FROM team_sync_meta WHERE key = ?", {kApplyingKey});
        return false;
    });
}

std::optional<TeamAttentionRecord> EmailStore::teamAttentionRecord(const Row &row)
{
    const std::optional<QString> kind = RowCells::optionalText(row, "kind");
    const std::optional<QString> target = RowCells::optionalText(row, "target_id");
    const std::optional<QString> hlc = RowCells::optionalText(row, "hlc");
    const std::optional<QString> opId = RowCells::optionalText(row, "op_id");
    if (!kind || !target || !hlc || !opId)
        return std::nullopt;
    return TeamAttentionRecord{*kind, *target, RowCells::cell(row, "value").intValue() == 1, *hlc, *opId};
}

EmailStore::TeamSQLCondition EmailStore::teamAllowedChannelSQL(const QByteArray &column,
                                                               const TeamSyncClient::MemberChannelAccess &access)
{
    // Each list travels as one JSON value, so the condition holds any number
    // of ids within one statement. Only "dm:" and "group:" ids follow the
    // conversation rule here.
    TeamSQLCondition condition;
    QByteArray conversations("0");
    if (!access.conversationIds.isEmpty()) {
        conversations = column + " IN (SELECT value FROM json_each(?))";
        condition.parameters << SqlLists::jsonTextArray(access.conversationIds);
    }
    QByteArray channels("1");
    if (access.mode == TeamSyncClient::MemberChannelAccess::Mode::selected) {
        if (access.channelIds.isEmpty()) {
            channels = "0";
        } else {
            channels = column + " IN (SELECT value FROM json_each(?))";
            condition.parameters << SqlLists::jsonTextArray(access.channelIds);
        }
    }
    condition.sql = "(CASE WHEN " + column + " LIKE 'dm:%' OR " + column + " LIKE 'group:%' THEN (" + conversations
        + ") ELSE (" + channels + ") END)";
    return condition;
}
