// Shared note operations that arrive before the create of their note wait
// here, unchanged, until that create fixes the note's author; they are
// then applied in the order they arrived.
#include "store/EmailStore.h"

#include "store/RowCells.h"

#include <QJsonDocument>
#include <QJsonObject>

void EmailStore::teamStagePendingNoteMutation(const TeamNoteMutation &mutation, const QString &fingerprint)
{
    QJsonObject fields;
    for (auto it = mutation.fields.cbegin(); it != mutation.fields.cend(); ++it)
        fields.insert(toRaw(it.key()), it.value());
    // QJsonDocument writes the keys sorted.
    const QString fieldsJson = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    // Plain insert: a second row for the same op id fails on the key; the
    // reducer stages only when none exists.
    run("INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, fields_json, "
        "operation_fingerprint, arrival_order) VALUES (?, ?, ?, ?, ?, ?, ?, "
        "(SELECT COALESCE(MAX(arrival_order), 0) + 1 FROM team_note_pending_mutations))",
        {mutation.opID, mutation.itemID, mutation.authorMemberID, toRaw(mutation.kind), mutation.hlc, fieldsJson,
         fingerprint});

    // Operations whose create never comes (a create lost to a rejected push,
    // a note of a member who left before it synced) would otherwise pile up
    // without end. The earliest arrivals go first.
    const qint64 excess = RowCells::integer(query("SELECT COUNT(*) AS n FROM team_note_pending_mutations").value(0),
                                            "n")
        - teamPendingNoteMutationLimit;
    if (excess > 0) {
        run("DELETE FROM team_note_pending_mutations WHERE op_id IN (SELECT op_id FROM team_note_pending_mutations "
            "ORDER BY arrival_order, op_id LIMIT ?)",
            {excess});
    }
}

bool EmailStore::teamDrainPendingNoteMutations(const QString &itemID)
{
    const Rows rows = query("SELECT op_id, author_member_id, kind, hlc, fields_json FROM team_note_pending_mutations "
                            "WHERE note_id = ? ORDER BY arrival_order, op_id",
                            {itemID});
    bool changed = false;
    for (const Row &row : rows) {
        const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
        const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
        const std::optional<QString> kindText = RowCells::optionalText(row, "kind");
        const std::optional<QString> hlc = RowCells::optionalText(row, "hlc");
        const std::optional<QString> fieldsJson = RowCells::optionalText(row, "fields_json");
        if (!opID)
            continue;

        std::optional<TeamNoteMutation> mutation;
        const std::optional<TeamNoteMutation::Kind> kind =
            kindText ? fromRaw<TeamNoteMutation::Kind>(*kindText) : std::nullopt;
        if (author && kind && hlc && fieldsJson) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(fieldsJson->toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                const QJsonObject object = document.object();
                TeamNoteMutation candidate{*opID, itemID, *author, *kind, *hlc, {}};
                bool allStrings = true;
                for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                    if (!it.value().isString()) {
                        allStrings = false;
                        break;
                    }
                    if (const std::optional<TeamNoteField> field = fromRaw<TeamNoteField>(it.key()))
                        candidate.fields.insert(*field, it.value().toString());
                }
                if (allStrings)
                    mutation = candidate;
            }
        }

        // Removed before it is reduced, so that a reduction that drains this
        // note again (a staged create) cannot reach the same row twice; an
        // error rolls the caller's transaction back, and the row with it.
        run("DELETE FROM team_note_pending_mutations WHERE op_id = ?", {*opID});
        if (mutation && teamReduceNoteMutation(*mutation))
            changed = true;
    }
    return changed;
}
