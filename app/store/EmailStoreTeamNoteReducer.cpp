// Folding one shared notepad operation into the mirror. Every field keeps
// the value of the operation with the greatest (clock stamp, op id) pair,
// so devices that receive the same operations in any order, and any number
// of times, end with the same notes.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/TeamNoteCells.h"

namespace {

using Field = TeamNoteField;
using Kind = TeamNoteMutation::Kind;

// The column each field is written to. Constant SQL per field.
const char *updateStatement(Field field)
{
    switch (field) {
    case Field::parentID:
        return "UPDATE team_notes SET parent_id = ? WHERE id = ?";
    case Field::text:
        return "UPDATE team_notes SET text = ? WHERE id = ?";
    case Field::body:
        return "UPDATE team_notes SET body = ? WHERE id = ?";
    case Field::createdAt:
        return "UPDATE team_notes SET created_at = ? WHERE id = ?";
    case Field::updatedAt:
        return "UPDATE team_notes SET updated_at = ? WHERE id = ?";
    case Field::archived:
        return "UPDATE team_notes SET archived = ? WHERE id = ?";
    case Field::deleted:
        return "UPDATE team_notes SET deleted = ? WHERE id = ?";
    }
    Q_UNREACHABLE();
    return nullptr;
}

// What the operation asks to write, before the stamps decide.
QMap<Field, QString> requestedFields(const TeamNoteMutation &mutation, const QSet<Field> &versionedFields)
{
    QMap<Field, QString> requested;
    const auto carryUpdatedAt = [&] {
        if (mutation.fields.contains(Field::updatedAt))
            requested.insert(Field::updatedAt, mutation.fields.value(Field::updatedAt));
    };
    switch (mutation.kind) {
    case Kind::set:
        // A set edits content only; state changes have their own kinds.
        for (const Field field : {Field::text, Field::body, Field::updatedAt}) {
            if (mutation.fields.contains(field))
                requested.insert(field, mutation.fields.value(field));
        }
        break;
    case Kind::archive:
        requested.insert(Field::archived, QStringLiteral("1"));
        carryUpdatedAt();
        break;
    case Kind::restore:
        requested.insert(Field::archived, QStringLiteral("0"));
        carryUpdatedAt();
        break;
    case Kind::delete_:
        requested.insert(Field::deleted, QStringLiteral("1"));
        carryUpdatedAt();
        break;
    case Kind::create:
        // A create arriving late never undoes the parent, creation time or
        // state that an operation has already written.
        requested = mutation.effectiveFields();
        for (const Field field : {Field::parentID, Field::createdAt, Field::archived, Field::deleted}) {
            if (versionedFields.contains(field))
                requested.remove(field);
        }
        break;
    }
    return requested;
}

bool stampWins(const QString &storedHlc, const QString &storedOpID, const TeamNoteMutation &mutation)
{
    return storedHlc < mutation.hlc || (storedHlc == mutation.hlc && storedOpID < mutation.opID);
}

} // namespace

void EmailStore::teamWriteNoteField(TeamNoteField field, const QString &value, const QString &itemID)
{
    SQLValue bound;
    switch (field) {
    case Field::parentID:
    case Field::text:
    case Field::body:
        bound = value;
        break;
    case Field::createdAt:
    case Field::updatedAt: {
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        bound = ok ? seconds : 0.0;
        break;
    }
    case Field::archived:
    case Field::deleted:
        bound = qint64(value == QLatin1String("1") ? 1 : 0);
        break;
    }
    run(updateStatement(field), {bound, itemID});
}

bool EmailStore::teamReduceNoteMutation(const TeamNoteMutation &mutation)
{
    std::lock_guard lock(m_mutex);
    if (!TeamNoteCells::fits(mutation.opID, teamNoteIdentifierMaxBytes)
        || !TeamNoteCells::fits(mutation.itemID, teamNoteIdentifierMaxBytes)
        || !TeamNoteCells::fits(mutation.authorMemberID, teamNoteIdentifierMaxBytes)
        || !TeamNoteCells::fits(mutation.hlc, teamNoteStampMaxBytes))
        return false;

    const bool isCreate = mutation.kind == Kind::create;
    const QMap<Field, QString> effective = mutation.effectiveFields();

    // Two levels only: a create may name a root (or a note not known yet)
    // as its parent, never itself or a reply.
    QString createParent;
    if (isCreate && effective.contains(Field::parentID)) {
        const std::optional<QString> parent =
            teamNormalizedNoteFieldValue(effective.value(Field::parentID), Field::parentID);
        if (!parent || *parent == mutation.itemID)
            return false;
        if (!parent->isEmpty()) {
            const Rows parentRows = query("SELECT parent_id FROM team_notes WHERE id = ?", {*parent});
            if (!parentRows.isEmpty() && RowCells::optionalText(parentRows.first(), "parent_id") != QString())
                return false;
        }
        createParent = *parent;
    }

    const QString fingerprint = teamNoteOperationFingerprint(mutation);
    const QString kind = toRaw(mutation.kind);

    // An op id is one operation for ever: a reuse with other content is
    // refused, wherever the first one was recorded.
    const Rows pending = query("SELECT note_id, author_member_id, kind, hlc, operation_fingerprint "
                               "FROM team_note_pending_mutations WHERE op_id = ?",
                               {mutation.opID});
    const bool isPending = !pending.isEmpty();
    if (isPending) {
        const Row &row = pending.first();
        if (RowCells::optionalText(row, "note_id") != mutation.itemID
            || RowCells::optionalText(row, "author_member_id") != mutation.authorMemberID
            || RowCells::optionalText(row, "kind") != kind || RowCells::optionalText(row, "hlc") != mutation.hlc
            || RowCells::optionalText(row, "operation_fingerprint") != fingerprint)
            return false;
    }

    const Rows revisions = query("SELECT * FROM team_note_revisions WHERE op_id = ?", {mutation.opID});
    if (!revisions.isEmpty()) {
        const Row &row = revisions.first();
        if (RowCells::optionalText(row, "note_id") != mutation.itemID
            || RowCells::optionalText(row, "author_member_id") != mutation.authorMemberID
            || RowCells::optionalText(row, "kind") != kind || RowCells::optionalText(row, "hlc") != mutation.hlc)
            return false;
        const QString storedFingerprint = RowCells::text(row, "operation_fingerprint");
        if (storedFingerprint.isEmpty() ? !teamLegacyNoteRevisionAccepts(mutation, row)
                                        : storedFingerprint != fingerprint)
            return false;
        if (isCreate) {
            const QString expectedRoot = createParent.isEmpty() ? mutation.itemID : createParent;
            if (RowCells::optionalText(row, "root_id") != expectedRoot)
                return false;
        }
        if (storedFingerprint.isEmpty()) {
            run("UPDATE team_note_revisions SET operation_fingerprint = ? WHERE op_id = ? AND operation_fingerprint = ''",
                {fingerprint, mutation.opID});
        }
        // Applied again below: after a rewind this brings the note back.
    }

    const std::optional<StoredTeamNoteSnapshot> before = teamStoredNoteSnapshot(mutation.itemID);

    QString parent;
    const Rows noteRows = query("SELECT author_member_id, parent_id FROM team_notes WHERE id = ?", {mutation.itemID});
    if (noteRows.isEmpty()) {
        if (!isCreate) {
            // Only the create fixes the author; wait for it.
            if (!isPending)
                teamStagePendingNoteMutation(mutation, fingerprint);
            return false;
        }
        run("INSERT INTO team_notes (id, parent_id, text, body, author_member_id, created_at, updated_at, "
            "archived, deleted) VALUES (?, '', '', '', ?, 0, 0, 0, 0)",
            {mutation.itemID, mutation.authorMemberID});
    } else {
        const Row &row = noteRows.first();
        const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
        if (!isCreate) {
            if (author != mutation.authorMemberID)
                return false;
        } else if (author && !author->isEmpty()) {
            if (*author != mutation.authorMemberID)
                return false;
        } else {
            run("UPDATE team_notes SET author_member_id = ? WHERE id = ?", {mutation.authorMemberID, mutation.itemID});
        }
        parent = RowCells::text(row, "parent_id");
    }

    if ((mutation.kind == Kind::archive || mutation.kind == Kind::restore) && !parent.isEmpty())
        return false;

    QSet<Field> versioned;
    for (const Row &row : query("SELECT field FROM team_note_field_versions WHERE note_id = ?", {mutation.itemID})) {
        if (const std::optional<Field> field = fromRaw<Field>(RowCells::text(row, "field")))
            versioned.insert(*field);
    }
    const QMap<Field, QString> requested = requestedFields(mutation, versioned);

    QSet<Field> applied;
    for (const Field field : teamNoteFieldsInWireOrder()) {
        const auto found = requested.constFind(field);
        if (found == requested.cend())
            continue;
        const std::optional<QString> value = teamNormalizedNoteFieldValue(*found, field);
        if (!value)
            continue;
        if (field == Field::parentID) {
            if (*value == mutation.itemID)
                continue;
            if (!value->isEmpty()) {
                const Rows parentRows = query("SELECT parent_id FROM team_notes WHERE id = ?", {*value});
                if (!parentRows.isEmpty()) {
                    const std::optional<QString> grandParent = RowCells::optionalText(parentRows.first(), "parent_id");
                    if (grandParent && !grandParent->isEmpty())
                        continue;
                }
            }
        }
        const Rows version = query("SELECT hlc, op_id FROM team_note_field_versions WHERE note_id = ? AND field = ?",
                                   {mutation.itemID, toRaw(field)});
        const QString storedHlc = version.isEmpty() ? QString() : RowCells::text(version.first(), "hlc");
        const QString storedOpID = version.isEmpty() ? QString() : RowCells::text(version.first(), "op_id");
        if (!stampWins(storedHlc, storedOpID, mutation))
            continue;
        teamWriteNoteField(field, *value, mutation.itemID);
        run("INSERT INTO team_note_field_versions (note_id, field, hlc, author_member_id, op_id) "
            "VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(note_id, field) DO UPDATE SET hlc = excluded.hlc, "
            "author_member_id = excluded.author_member_id, op_id = excluded.op_id "
            "WHERE team_note_field_versions.hlc < excluded.hlc "
            "OR (team_note_field_versions.hlc = excluded.hlc AND team_note_field_versions.op_id < excluded.op_id)",
            {mutation.itemID, toRaw(field), mutation.hlc, mutation.authorMemberID, mutation.opID});
        applied.insert(field);
    }

    if (applied.isEmpty() && !isCreate)
        return false;

    const std::optional<StoredTeamNoteSnapshot> after = teamStoredNoteSnapshot(mutation.itemID);
    // A note that turned out to be a reply cannot keep replies of its own.
    if (isCreate && after && after->parentID)
        teamRemoveInvalidNoteDescendants(mutation.itemID);
    const bool changed = !applied.isEmpty();
    if (changed && after)
        teamRecordNoteRevision(mutation, before, *after, applied);
    if (!isCreate)
        return changed;
    // Drained even when this create wrote nothing (it was applied before).
    const bool drained = teamDrainPendingNoteMutations(mutation.itemID);
    return changed || drained;
}

void EmailStore::teamRemoveInvalidNoteDescendants(const QString &replyID)
{
    run("DELETE FROM team_note_revision_reads WHERE root_id = ?", {replyID});
    run("DELETE FROM team_note_member_state WHERE root_id = ?", {replyID});

    QStringList collected;
    QSet<QString> seen{replyID};
    QStringList frontier{replyID};
    while (!frontier.isEmpty()) {
        QStringList next;
        for (const QString &parentID : frontier) {
            for (const Row &row : query("SELECT id FROM team_notes WHERE parent_id = ? ORDER BY id", {parentID})) {
                const std::optional<QString> id = RowCells::optionalText(row, "id");
                if (!id || seen.contains(*id))
                    continue;
                seen.insert(*id);
                collected.append(*id);
                next.append(*id);
            }
        }
        frontier = next;
    }

    for (const QString &id : collected) {
        run("DELETE FROM team_note_revision_reads WHERE op_id IN "
            "(SELECT op_id FROM team_note_revisions WHERE note_id = ?)",
            {id});
        run("DELETE FROM team_note_revision_reads WHERE root_id = ?", {id});
        run("DELETE FROM team_note_member_state WHERE root_id = ?", {id});
        run("DELETE FROM team_note_pending_mutations WHERE note_id = ?", {id});
        run("DELETE FROM team_note_field_versions WHERE note_id = ?", {id});
        run("DELETE FROM team_note_revisions WHERE note_id = ?", {id});
        run("DELETE FROM team_notes WHERE id = ?", {id});
    }
}
