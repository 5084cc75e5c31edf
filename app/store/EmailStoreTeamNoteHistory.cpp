// The history of shared notes (one revision per operation that changed a
// note) and each member's private pins and read marks per thread.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/TeamNoteCells.h"

#include <cmath>

namespace {

// The physical part of a clock stamp is milliseconds since 1970.
std::optional<double> stampSeconds(const QString &hlc)
{
    const QStringList pieces = hlc.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString &first = pieces.first();
    if (first.isEmpty() || first.front().isSpace() || first.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double millis = first.toDouble(&ok);
    if (!ok || !std::isfinite(millis))
        return std::nullopt;
    return millis / 1000;
}

QString appliedFieldList(const QSet<TeamNoteField> &fields)
{
    QStringList names;
    for (const TeamNoteField field : teamNoteFieldsInWireOrder()) {
        if (fields.contains(field))
            names.append(toRaw(field));
    }
    return names.join(QLatin1Char(','));
}

std::optional<TeamNoteRevision> revisionFromRow(const EmailStore::Row &row)
{
    const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
    const std::optional<QString> noteID = RowCells::optionalText(row, "note_id");
    const std::optional<QString> rootID = RowCells::optionalText(row, "root_id");
    const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
    const std::optional<QString> kind = RowCells::optionalText(row, "kind");
    const std::optional<QString> hlc = RowCells::optionalText(row, "hlc");
    if (!opID || !noteID || !rootID || !author || !kind || !hlc || !fromRaw<TeamNoteMutation::Kind>(*kind))
        return std::nullopt;
    TeamNoteRevision revision;
    revision.id = *opID;
    revision.itemID = *noteID;
    revision.rootID = *rootID;
    revision.authorMemberID = *author;
    revision.kind = *kind;
    revision.hlc = *hlc;
    revision.recordedAt = Json::fromSecondsSince1970(RowCells::real(row, "recorded_at").value_or(0));
    revision.previousText = RowCells::optionalText(row, "previous_text");
    revision.previousBody = RowCells::optionalText(row, "previous_body");
    revision.text = RowCells::text(row, "text");
    revision.body = RowCells::optionalText(row, "body");
    if (revision.body && revision.body->isEmpty())
        revision.body.reset();
    revision.wasArchived = TeamNoteCells::flag(row, "archived");
    revision.wasDeleted = TeamNoteCells::flag(row, "deleted");
    const std::optional<qint64> current = RowCells::cell(row, "is_current").intValue();
    revision.isCanonical = !current || *current != 0;
    revision.isCurrent = TeamNoteCells::flag(row, "is_latest");
    return revision;
}

bool validStateKey(const QString &rootID, const QString &memberID)
{
    return TeamNoteCells::fits(rootID, EmailStore::teamNoteIdentifierMaxBytes)
        && TeamNoteCells::fits(memberID, EmailStore::teamNoteIdentifierMaxBytes);
}

} // namespace

void EmailStore::teamRecordNoteRevision(const TeamNoteMutation &mutation,
                                        const std::optional<StoredTeamNoteSnapshot> &before,
                                        const StoredTeamNoteSnapshot &after, const QSet<TeamNoteField> &appliedFields)
{
    const double recordedAt = stampSeconds(mutation.hlc).value_or(Json::secondsSince1970(after.updatedAt));
    // A replay (the same op id, note, author, kind, stamp and content)
    // refreshes the row and makes it current again; it keeps the order in
    // which this device first saw the operation. Anything else under a
    // reused op id leaves the recorded revision alone.
    run("INSERT INTO team_note_revisions (op_id, note_id, root_id, author_member_id, kind, hlc, recorded_at, "
        "previous_text, previous_body, text, body, archived, deleted, is_current, observation_order, "
        "operation_fingerprint, application_order, applied_fields) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 1, "
        "(SELECT COALESCE(MAX(observation_order), 0) + 1 FROM team_note_revisions), ?14, "
        "(SELECT COALESCE(MAX(application_order), 0) + 1 FROM team_note_revisions), ?15) "
        "ON CONFLICT(op_id) DO UPDATE SET recorded_at = excluded.recorded_at, "
        "previous_text = excluded.previous_text, previous_body = excluded.previous_body, text = excluded.text, "
        "body = excluded.body, archived = excluded.archived, deleted = excluded.deleted, is_current = 1, "
        "application_order = excluded.application_order, "
        "applied_fields = CASE WHEN applied_fields = '' THEN excluded.applied_fields ELSE applied_fields END, "
        "operation_fingerprint = CASE WHEN operation_fingerprint = '' THEN excluded.operation_fingerprint "
        "ELSE operation_fingerprint END "
        "WHERE note_id = excluded.note_id AND root_id = excluded.root_id "
        "AND author_member_id = excluded.author_member_id AND kind = excluded.kind AND hlc = excluded.hlc "
        "AND (operation_fingerprint = '' OR operation_fingerprint = excluded.operation_fingerprint)",
        {mutation.opID, after.id, after.parentID.value_or(after.id), after.authorMemberID, toRaw(mutation.kind),
         mutation.hlc, recordedAt, before ? SQLValue(before->text) : SQLValue(),
         before ? SQLValue(before->body) : SQLValue(), after.text, SQLValue(after.body),
         qint64(after.isArchived ? 1 : 0), qint64(after.isDeleted ? 1 : 0), teamNoteOperationFingerprint(mutation),
         appliedFieldList(appliedFields)});
}

QList<TeamNoteRevision> EmailStore::teamReadNoteRevisions(const char *keyColumn, const QString &key, int limit)
{
    if (key.isEmpty() || limit <= 0)
        return {};
    // The latest current revision of each note, by application order.
#define TEAM_NOTE_REVISIONS_SELECT                                                                                    \
    "SELECT r.*, CASE WHEN r.op_id = (SELECT l.op_id FROM team_note_revisions l "                                  \
    "WHERE l.note_id = r.note_id AND l.is_current = 1 "                                                          \
    "ORDER BY l.application_order DESC, l.op_id DESC LIMIT 1) THEN 1 ELSE 0 END AS is_latest "                   \
    "FROM team_note_revisions r "
#define TEAM_NOTE_REVISIONS_ORDER " ORDER BY r.application_order DESC, r.observation_order DESC, r.op_id DESC LIMIT ?"
    static const QByteArray byNote = TEAM_NOTE_REVISIONS_SELECT "WHERE r.note_id = ?" TEAM_NOTE_REVISIONS_ORDER;
    static const QByteArray byRoot = TEAM_NOTE_REVISIONS_SELECT "WHERE r.root_id = ?" TEAM_NOTE_REVISIONS_ORDER;
#undef TEAM_NOTE_REVISIONS_SELECT
#undef TEAM_NOTE_REVISIONS_ORDER
    const bool byNoteID = qstrcmp(keyColumn, "note_id") == 0;
    QList<TeamNoteRevision> revisions;
    for (const Row &row : query(byNoteID ? byNote : byRoot, {key, qint64(limit)})) {
        if (const std::optional<TeamNoteRevision> revision = revisionFromRow(row))
            revisions.append(*revision);
    }
    return revisions;
}

QList<TeamNoteRevision> EmailStore::teamNoteRevisions(const QString &itemID, int limit)
{
    std::lock_guard lock(m_mutex);
    return teamReadNoteRevisions("note_id", itemID, limit);
}

QList<TeamNoteRevision> EmailStore::teamNoteThreadRevisions(const QString &rootID, int limit)
{
    std::lock_guard lock(m_mutex);
    return teamReadNoteRevisions("root_id", rootID, limit);
}

bool EmailStore::teamSetNotePinned(const QString &rootID, const QString &memberID, bool pinned)
{
    std::lock_guard lock(m_mutex);
    if (!validStateKey(rootID, memberID))
        return false;
    const Rows rows = query("SELECT parent_id FROM team_notes WHERE id = ?", {rootID});
    if (rows.isEmpty() || RowCells::optionalText(rows.first(), "parent_id") != QString())
        return false;
    const SQLValue pinnedAt = pinned ? SQLValue(Json::secondsSince1970(m_clock->now())) : SQLValue();
    run("INSERT INTO team_note_member_state (root_id, member_id, pinned, pinned_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(root_id, member_id) DO UPDATE SET pinned = excluded.pinned, pinned_at = excluded.pinned_at",
        {rootID, memberID, qint64(pinned ? 1 : 0), pinnedAt});
    return true;
}

void EmailStore::teamMarkNoteThreadRead(const QString &rootID, const QString &memberID)
{
    std::lock_guard lock(m_mutex);
    if (!validStateKey(rootID, memberID))
        return;
    const Rows rows = query("SELECT parent_id FROM team_notes WHERE id = ?", {rootID});
    if (rows.isEmpty() || RowCells::optionalText(rows.first(), "parent_id") != QString())
        return;
    const Row marks = query("SELECT COALESCE(MAX(hlc), '') AS hlc, COALESCE(MAX(observation_order), 0) AS observed "
                            "FROM team_note_revisions WHERE root_id = ? AND is_current = 1",
                            {rootID})
                          .value(0);
    const double now = Json::secondsSince1970(m_clock->now());
    // Receipts first: unread state is decided per revision, so a revision
    // that becomes current again after a rewind keeps its receipt.
    inTransaction([&] {
        run("INSERT OR IGNORE INTO team_note_revision_reads (op_id, root_id, member_id, read_at) "
            "SELECT op_id, root_id, ?, ? FROM team_note_revisions WHERE root_id = ? AND is_current = 1",
            {memberID, now, rootID});
        run("INSERT INTO team_note_member_state (root_id, member_id, last_read_hlc, last_read_observation_order, "
            "read_at) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(root_id, member_id) DO UPDATE SET "
            "last_read_hlc = MAX(last_read_hlc, excluded.last_read_hlc), "
            "last_read_observation_order = MAX(last_read_observation_order, excluded.last_read_observation_order), "
            "read_at = excluded.read_at",
            {rootID, memberID, RowCells::text(marks, "hlc"), RowCells::integer(marks, "observed"), now});
    });
}
