// The read side of the shared notepad mirror: the thread list, one page of
// the Shared Notepad, and the stored image of one note.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/TeamNoteCells.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The thread root of note n.
#define THREAD_ROOT "(CASE WHEN n.parent_id = '' THEN n.id ELSE n.parent_id END)"
#define EFFECTIVE_ARCHIVED "(CASE WHEN n.parent_id = '' THEN n.archived ELSE MAX(n.archived, COALESCE(r.archived, 0)) END)"

// ?1 member ('' for none), ?2 include archived, ?3 root ids (JSON array or
// NULL), ?4 reply root ids (JSON array or NULL), ?5 item id (or NULL).
const QByteArray kThreadListSQL =
    ",reply_counts AS (SELECT parent_id, COUNT(*) AS n FROM team_notes "
    " WHERE parent_id != '' AND deleted = 0 AND text != '' GROUP BY parent_id)"
    ",thread_activity AS (SELECT root_id, MAX(hlc) AS activity_hlc FROM team_note_revisions "
    " WHERE is_current = 1 GROUP BY root_id) "
    "SELECT n.id, n.parent_id, n.text, n.body, n.author_member_id, n.created_at, n.updated_at, n.deleted, "
    THREAD_ROOT " AS thread_root_id, "
    "(SELECT MAX(t.updated_at) FROM team_notes t WHERE t.id = " THREAD_ROOT
    " OR (t.parent_id = " THREAD_ROOT " AND t.deleted = 0)) AS thread_activity_at, "
    EFFECTIVE_ARCHIVED " AS effective_archived, "
    "CASE WHEN EXISTS (SELECT 1 FROM team_outbox o WHERE o.feature = 'notepad' AND o.entity_id = n.id "
    "  AND o.pushed_seq IS NULL AND o.failed_at IS NOT NULL) THEN 'failed' "
    " WHEN EXISTS (SELECT 1 FROM blocked b WHERE b.feature = 'notepad' AND b.entity_id = n.id) THEN 'blocked' "
    " WHEN EXISTS (SELECT 1 FROM team_outbox o WHERE o.feature = 'notepad' AND o.entity_id = n.id "
    "  AND o.pushed_seq IS NULL) THEN 'pending' "
    " ELSE 'synced' END AS sync_state, "
    "COALESCE(rc.n, 0) AS reply_count, "
    "COALESCE(ms.pinned, 0) AS pinned, "
    "CASE WHEN ?1 = '' THEN 0 "
    " WHEN EXISTS (SELECT 1 FROM team_note_revisions v WHERE v.root_id = " THREAD_ROOT " AND v.is_current = 1 "
    "  AND v.author_member_id != ?1 AND NOT EXISTS (SELECT 1 FROM team_note_revision_reads rr "
    "  WHERE rr.op_id = v.op_id AND rr.member_id = ?1)) THEN 1 ELSE 0 END AS unread "
    "FROM team_notes n "
    "LEFT JOIN team_notes r ON n.parent_id != '' AND r.id = n.parent_id "
    "LEFT JOIN reply_counts rc ON rc.parent_id = " THREAD_ROOT " "
    "LEFT JOIN team_note_member_state ms ON ms.root_id = " THREAD_ROOT " AND ms.member_id = ?1 "
    "LEFT JOIN thread_activity ta ON ta.root_id = " THREAD_ROOT " "
    "WHERE n.text != '' AND ("
    " (n.parent_id = '' AND (n.deleted = 0 OR COALESCE(rc.n, 0) > 0))"
    " OR (n.parent_id != '' AND n.deleted = 0 AND r.id IS NOT NULL AND r.parent_id = '' AND r.text != ''))"
    " AND (?2 = 1 OR " EFFECTIVE_ARCHIVED " = 0)"
    " AND (?3 IS NULL OR " THREAD_ROOT " IN (SELECT value FROM json_each(?3)))"
    " AND (?4 IS NULL OR n.parent_id = '' OR n.parent_id IN (SELECT value FROM json_each(?4)))"
    " AND (?5 IS NULL OR n.id = ?5) "
    "ORDER BY COALESCE(ms.pinned, 0) DESC, COALESCE(ms.pinned_at, 0) DESC, COALESCE(ta.activity_hlc, '') DESC, "
    THREAD_ROOT ", CASE WHEN n.parent_id = '' THEN 0 ELSE 1 END, n.created_at, n.id";

#undef THREAD_ROOT
#undef EFFECTIVE_ARCHIVED

// ?1 member, ?2 search text, ?3 member names (JSON object), ?4 since (or
// NULL), ?5 thread limit.
const char *const kPageRootsSQL =
    "WITH candidates AS ("
    " SELECT n.id, n.archived, COALESCE(ms.pinned, 0) AS pinned,"
    " (SELECT MAX(t.updated_at) FROM team_notes t WHERE t.id = n.id OR (t.parent_id = n.id AND t.deleted = 0))"
    " AS activity_at"
    " FROM team_notes n LEFT JOIN team_note_member_state ms ON ms.root_id = n.id AND ms.member_id = ?1"
    " WHERE n.parent_id = '' AND n.text != '' AND (n.deleted = 0 OR EXISTS (SELECT 1 FROM team_notes c"
    " WHERE c.parent_id = n.id AND c.deleted = 0 AND c.text != ''))"
    "), qualifying AS ("
    " SELECT * FROM candidates c WHERE"
    " (?2 = '' OR EXISTS (SELECT 1 FROM team_notes t WHERE (t.id = c.id OR t.parent_id = c.id) AND t.deleted = 0"
    " AND (team_contains(t.text, ?2) = 1 OR team_contains(t.body, ?2) = 1"
    " OR EXISTS (SELECT 1 FROM json_each(?3) m WHERE m.key = t.author_member_id"
    " AND team_contains(m.value, ?2) = 1))))"
    " AND (?4 IS NULL OR c.activity_at >= ?4)"
    ") "
    "SELECT id, COUNT(*) OVER () AS total, SUM(CASE WHEN archived = 0 THEN 1 ELSE 0 END) OVER () AS active "
    "FROM qualifying ORDER BY archived, pinned DESC, activity_at DESC, id LIMIT ?5";

QString jsonArray(const QStringList &values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QDateTime timeCell(const EmailStore::Row &row, const char *column)
{
    return Json::fromSecondsSince1970(RowCells::real(row, column).value_or(0));
}

std::optional<TeamNoteItem> itemFromRow(const EmailStore::Row &row)
{
    const std::optional<QString> id = RowCells::optionalText(row, "id");
    if (!id)
        return std::nullopt;
    TeamNoteItem item;
    item.id = *id;
    const QString parent = RowCells::text(row, "parent_id");
    if (!parent.isEmpty())
        item.parentID = parent;
    item.text = RowCells::text(row, "text");
    const QString body = RowCells::text(row, "body");
    if (!body.isEmpty())
        item.body = body;
    item.authorMemberID = RowCells::text(row, "author_member_id");
    item.createdAt = timeCell(row, "created_at");
    item.updatedAt = timeCell(row, "updated_at");
    item.isArchived = TeamNoteCells::flag(row, "effective_archived");
    item.isDeletedPlaceholder = TeamNoteCells::flag(row, "deleted");
    item.isPinned = TeamNoteCells::flag(row, "pinned");
    item.isUnread = TeamNoteCells::flag(row, "unread");
    item.replyCount = int(RowCells::integer(row, "reply_count"));
    item.syncState =
        fromRaw<TeamNoteSyncState>(RowCells::text(row, "sync_state")).value_or(TeamNoteSyncState::synced);
    if (const std::optional<double> activity = RowCells::real(row, "thread_activity_at"))
        item.threadActivityAt = Json::fromSecondsSince1970(*activity);
    return item;
}

} // namespace

QList<TeamNoteItem> EmailStore::teamNotes(bool includeArchived, const std::optional<QString> &memberID,
                                          const std::optional<QStringList> &rootIDs,
                                          const std::optional<QSet<QString>> &replyRootIDs,
                                          const std::optional<QString> &itemID)
{
    std::lock_guard lock(m_mutex);
    const QString member = memberID.value_or(QString()).trimmed();
    SQLValue roots;
    if (rootIDs)
        roots = jsonArray(*rootIDs);
    SQLValue replyRoots;
    if (replyRootIDs) {
        QStringList sorted(replyRootIDs->cbegin(), replyRootIDs->cend());
        sorted.sort();
        replyRoots = jsonArray(sorted);
    }
    static const QByteArray sql = teamOutboxBlockedClosureSQL() + kThreadListSQL;
    QList<TeamNoteItem> items;
    for (const Row &row : query(sql, {member, qint64(includeArchived ? 1 : 0), roots, replyRoots,
                                      itemID ? SQLValue(*itemID) : SQLValue()})) {
        if (const std::optional<TeamNoteItem> item = itemFromRow(row))
            items.append(*item);
    }
    return items;
}

TeamNotepadPage EmailStore::teamNotepadPage(const TeamNotepadQuery &notepadQuery, const QString &memberID,
                                            const QHash<QString, QString> &memberNames)
{
    std::lock_guard lock(m_mutex);
    QJsonObject names;
    for (auto it = memberNames.cbegin(); it != memberNames.cend(); ++it)
        names.insert(it.key(), it.value());
    const QString namesJson = QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
    const SQLValue since =
        notepadQuery.since ? SQLValue(Json::secondsSince1970(*notepadQuery.since)) : SQLValue();
    const Rows rows = query(kPageRootsSQL, {memberID.trimmed(), notepadQuery.text, namesJson, since,
                                            qint64(std::max(notepadQuery.rootLimit, 1))});

    TeamNotepadPage page;
    QStringList roots;
    for (const Row &row : rows) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            roots.append(*id);
    }
    if (!rows.isEmpty()) {
        page.totalRoots = int(RowCells::integer(rows.first(), "total"));
        page.activeRoots = int(RowCells::integer(rows.first(), "active"));
    }
    // While searching, matches may sit in replies: every page thread opens.
    const QSet<QString> replyRoots =
        notepadQuery.text.isEmpty() ? notepadQuery.expandedRootIDs : QSet<QString>(roots.cbegin(), roots.cend());
    page.items = teamNotes(true, memberID, roots, replyRoots, std::nullopt);
    page.archivedRoots = page.totalRoots - page.activeRoots;
    return page;
}

std::optional<StoredTeamNoteSnapshot> EmailStore::teamStoredNoteSnapshot(const QString &id)
{
    const Rows rows = query("SELECT id, parent_id, text, body, author_member_id, created_at, updated_at, archived, "
                            "deleted FROM team_notes WHERE id = ?",
                            {id});
    if (rows.isEmpty())
        return std::nullopt;
    const Row &row = rows.first();
    const std::optional<QString> storedID = RowCells::optionalText(row, "id");
    if (!storedID)
        return std::nullopt;
    StoredTeamNoteSnapshot snapshot;
    snapshot.id = *storedID;
    const QString parent = RowCells::text(row, "parent_id");
    if (!parent.isEmpty())
        snapshot.parentID = parent;
    snapshot.text = RowCells::text(row, "text");
    const QString body = RowCells::text(row, "body");
    if (!body.isEmpty())
        snapshot.body = body;
    snapshot.authorMemberID = RowCells::text(row, "author_member_id");
    snapshot.createdAt = timeCell(row, "created_at");
    snapshot.updatedAt = timeCell(row, "updated_at");
    snapshot.isArchived = TeamNoteCells::flag(row, "archived");
    snapshot.isDeleted = TeamNoteCells::flag(row, "deleted");
    return snapshot;
}

qint64 EmailStore::teamNoteLiveReplyCount(const QString &rootID)
{
    return RowCells::integer(
        query("SELECT COUNT(*) AS n FROM team_notes WHERE parent_id = ? AND deleted = 0 AND text != ''", {rootID})
            .value(0),
        "n");
}
