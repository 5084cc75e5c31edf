// The member's own notepad edits: checked, applied to the mirror with the
// reducer that applies pulled operations, and queued for the lab server,
// all in one immediate transaction; and the counts of what still waits.
#include "store/EmailStore.h"

#include "store/TeamNoteCells.h"
#include "store/TeamSyncKeys.h"

namespace {

struct Decision
{
    bool commit = false;
    TeamNoteMutationEnqueueResult result;
};

Decision commitWith(TeamNoteMutationEnqueueResult result)
{
    return {true, result};
}

Decision rollBackWith(TeamNoteMutationEnqueueResult result)
{
    return {false, result};
}

// A thread that still takes local changes: a root with text, neither
// archived nor deleted.
bool isOpenRootRow(const EmailStore::Rows &rows)
{
    if (rows.isEmpty())
        return false;
    const EmailStore::Row &row = rows.first();
    return RowCells::optionalText(row, "parent_id") == QString() && !RowCells::text(row, "text").isEmpty()
        && !TeamNoteCells::flag(row, "archived") && !TeamNoteCells::flag(row, "deleted");
}

} // namespace

bool EmailStore::teamAuthoredNoteMutationTargetsAvailableThread(const TeamNoteMutation &mutation)
{
    static const char *const noteRow = "SELECT parent_id, text, archived, deleted FROM team_notes WHERE id = ?";
    switch (mutation.kind) {
    case TeamNoteMutation::Kind::create: {
        const QMap<TeamNoteField, QString> fields = mutation.effectiveFields();
        if (!fields.contains(TeamNoteField::parentID))
            return true;
        const std::optional<QString> parent =
            teamNormalizedNoteFieldValue(fields.value(TeamNoteField::parentID), TeamNoteField::parentID);
        if (!parent || *parent == mutation.itemID)
            return false;
        return parent->isEmpty() || isOpenRootRow(query(noteRow, {*parent}));
    }
    case TeamNoteMutation::Kind::set: {
        const Rows rows = query(noteRow, {mutation.itemID});
        if (rows.isEmpty() || RowCells::text(rows.first(), "text").isEmpty()
            || TeamNoteCells::flag(rows.first(), "deleted"))
            return false;
        const QString parent = RowCells::text(rows.first(), "parent_id");
        return isOpenRootRow(parent.isEmpty() ? rows : query(noteRow, {parent}));
    }
    case TeamNoteMutation::Kind::archive:
    case TeamNoteMutation::Kind::restore:
    case TeamNoteMutation::Kind::delete_:
        return true;
    }
    return false;
}

TeamNoteMutationEnqueueResult EmailStore::teamEnqueueNoteMutationResult(
    const TeamNoteMutation &mutation, const QByteArray &opPayload,
    const std::optional<TeamNotepadDraftClearRequest> &draftClear)
{
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);
    if (opPayload.isEmpty() || mutation.opID.isEmpty() || mutation.itemID.isEmpty()
        || mutation.authorMemberID.isEmpty() || mutation.hlc.isEmpty() || mutation.effectiveFields().isEmpty())
        return TeamNoteMutationEnqueueResult::unchanged();
    if (draftClear && !teamNotepadDraftClearRequestMatches(*draftClear, mutation))
        return TeamNoteMutationEnqueueResult::unchanged();

    std::lock_guard lock(m_mutex);
    // Hand-rolled rather than inTransaction: refusals after the begin must
    // roll back (a draft may already be cleared) and still answer normally.
    run("BEGIN IMMEDIATE");
    try {
        const Decision decision = [&]() -> Decision {
            const Rows queued =
                query("SELECT entity_id, feature, payload FROM team_outbox WHERE op_id = ?", {mutation.opID});
            if (!queued.isEmpty()) {
                const Row &row = queued.first();
                const bool sameOperation = RowCells::optionalText(row, "entity_id") == mutation.itemID
                    && RowCells::optionalText(row, "feature") == TeamSyncKeys::notepadFeature
                    && RowCells::cell(row, "payload").blobValue() == opPayload;
                if (!sameOperation)
                    return rollBackWith(TeamNoteMutationEnqueueResult::unchanged());
                // Queued before (a retried submission): only the draft is
                // left to settle; the mirror already holds the change.
                if (draftClear && !teamClearMatchingNotepadDraft(*draftClear))
                    return rollBackWith(TeamNoteMutationEnqueueResult::unchanged());
                return commitWith(TeamNoteMutationEnqueueResult::enqueued());
            }

            if (!teamAuthoredNoteMutationTargetsAvailableThread(mutation))
                return rollBackWith(TeamNoteMutationEnqueueResult::unchanged());
            if (mutation.kind == TeamNoteMutation::Kind::delete_) {
                const Rows note =
                    query("SELECT parent_id, author_member_id FROM team_notes WHERE id = ?", {mutation.itemID});
                if (!note.isEmpty() && RowCells::optionalText(note.first(), "parent_id") == QString()
                    && RowCells::optionalText(note.first(), "author_member_id") == mutation.authorMemberID) {
                    const qint64 replies = teamNoteLiveReplyCount(mutation.itemID);
                    if (replies > 0)
                        return rollBackWith(TeamNoteMutationEnqueueResult::liveReplies(int(replies)));
                }
            }
            if (draftClear && !teamClearMatchingNotepadDraft(*draftClear))
                return rollBackWith(TeamNoteMutationEnqueueResult::unchanged());
            if (!teamReduceNoteMutation(mutation))
                return rollBackWith(TeamNoteMutationEnqueueResult::unchanged());
            TeamOutboxOperation operation;
            operation.opID = mutation.opID;
            operation.entityID = mutation.itemID;
            operation.feature = TeamSyncKeys::notepadFeature;
            operation.payload = opPayload;
            operation.dependency = dependency;
            teamEnqueueOutboxOperation(operation);
            return commitWith(TeamNoteMutationEnqueueResult::enqueued());
        }();
        run(decision.commit ? "COMMIT" : "ROLLBACK");
        return decision.result;
    } catch (...) {
        execIgnoringFailure(m_db.get(), "ROLLBACK");
        throw;
    }
}

TeamNotepadSyncStatus EmailStore::teamNotepadSyncStatus()
{
    std::lock_guard lock(m_mutex);
    const qint64 failed = RowCells::integer(query("SELECT COUNT(*) AS n FROM team_outbox WHERE feature = 'notepad' "
                                                  "AND pushed_seq IS NULL AND failed_at IS NOT NULL")
                                                .value(0),
                                            "n");
    static const QByteArray blockedSQL =
        teamOutboxBlockedClosureSQL() + "SELECT COUNT(DISTINCT op_id) AS n FROM blocked WHERE feature = 'notepad'";
    const qint64 blocked = RowCells::integer(query(blockedSQL).value(0), "n");
    static const QByteArray pendingSQL =
        teamOutboxBlockedClosureSQL()
        + "SELECT COUNT(*) AS n FROM team_outbox o WHERE o.pushed_seq IS NULL AND o.feature = 'notepad' "
          "AND o.op_id NOT IN (SELECT op_id FROM blocked)";
    const qint64 pending = RowCells::integer(query(pendingSQL).value(0), "n");
    return {int(pending), int(std::max<qint64>(0, blocked - failed)), int(failed)};
}
