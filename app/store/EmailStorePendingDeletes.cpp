// Settling the deletions that synchronisation queued: a server move looks
// like a deletion in one folder and a new item in another, so a queued
// deletion is only carried out once the message cannot have moved.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/StatementCache.h"

namespace {

// A moved message's new row is written within this time of its deletion
// being reported (the destination folder's sync may run before or after).
constexpr double matchingWindowSeconds = 21600;
// Dates copied into the queue compare equal within this tolerance.
constexpr double sameDateToleranceSeconds = 0.001;

const QByteArray currentFolderQuery =
    "SELECT COALESCE(folder, 'inbox') AS folder_key FROM emails WHERE item_id = ?";
const QByteArray dropQueuedRow = "DELETE FROM pending_sync_deletes WHERE item_id = ?";

// Candidates for the message's new identity: another row in another folder,
// written recently enough to be the result of the move. Two rows are enough
// to know the answer is ambiguous.
const QByteArray candidatesByMessageId =
    "SELECT item_id FROM emails WHERE internet_message_id = ?1 AND item_id <> ?2 "
    "AND COALESCE(folder, 'inbox') <> ?3 AND updated_at >= ?4 ORDER BY item_id LIMIT 2";
const QByteArray olderCopyByMessageId =
    "SELECT 1 FROM emails WHERE internet_message_id = ?1 AND item_id <> ?2 "
    "AND COALESCE(folder, 'inbox') <> ?3 LIMIT 1";
const QByteArray candidatesByDescription =
    "SELECT item_id FROM emails WHERE subject = ?1 AND from_email COLLATE NOCASE = ?2 "
    "AND ABS(date_received - ?3) < ?4 AND updated_at >= ?5 AND item_id <> ?6 "
    "AND COALESCE(folder, 'inbox') <> ?7 ORDER BY item_id LIMIT 2";

} // namespace

EmailStore::PendingDeleteFinalization EmailStore::finalizePendingSyncDeletes(
    const std::optional<QStringList> &knownServerSubfolderKeys)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        StatementCache statements(m_db.get());
        PendingDeleteFinalization result;
        if (knownServerSubfolderKeys)
            queueDeletesForVanishedMailFolders(statements, *knownServerSubfolderKeys);

        const double now = Json::secondsSince1970(m_clock->now());
        const Rows queued = query("SELECT item_id, folder, internet_message_id, subject, from_email, date_received, "
                                  "queued_at FROM pending_sync_deletes ORDER BY queued_at, item_id");
        for (const Row &row : queued) {
            const std::optional<QString> itemId = RowCells::optionalText(row, "item_id");
            const std::optional<QString> folder = RowCells::optionalText(row, "folder");
            if (!itemId || !folder)
                continue;

            const Rows current = statements.query(currentFolderQuery, {*itemId});
            if (current.isEmpty()) { // already gone
                statements.run(dropQueuedRow, {*itemId});
                continue;
            }
            if (RowCells::optionalText(current.first(), "folder_key") != *folder) {
                // Moved locally (by the user) after the deletion was reported.
                statements.run(dropQueuedRow, {*itemId});
                ++result.moved;
                continue;
            }

            const double reference = RowCells::real(row, "queued_at").value_or(now);
            const double windowStart = reference - matchingWindowSeconds;
            const QString messageId = RowCells::text(row, "internet_message_id");
            Rows candidates;
            bool olderCopyExists = false;
            if (!messageId.isEmpty()) {
                candidates = statements.query(candidatesByMessageId, {messageId, *itemId, *folder, windowStart});
                if (candidates.isEmpty())
                    olderCopyExists = !statements.query(olderCopyByMessageId, {messageId, *itemId, *folder}).isEmpty();
            }
            if (candidates.isEmpty()) {
                if (const std::optional<double> date = RowCells::real(row, "date_received")) {
                    candidates = statements.query(candidatesByDescription,
                                                  {RowCells::text(row, "subject"), RowCells::text(row, "from_email"),
                                                   *date, sameDateToleranceSeconds, windowStart, *itemId, *folder});
                }
            }

            const std::optional<QString> target =
                candidates.size() == 1 ? RowCells::optionalText(candidates.first(), "item_id") : std::nullopt;
            if (target) {
                migrateEmailIdentity(*itemId, *target);
                statements.run(dropQueuedRow, {*itemId});
                ++result.moved;
                result.migratedIDs.append({*itemId, *target});
                continue;
            }
            // An older copy elsewhere may mean the new copy has not been
            // synchronised yet, so the decision waits. It waits only while a
            // new copy can still arrive within the matching window: an older
            // copy that stays unchanged has its own, earlier identifier and
            // is not where the message went, and the message the server
            // deleted must not stay visible for ever.
            const bool awaitingNewCopy = olderCopyExists && now - reference < matchingWindowSeconds;
            if (candidates.size() >= 2 || awaitingNewCopy) {
                ++result.unresolved;
                result.unresolvedIDs.append(*itemId);
                continue;
            }
            deleteRows(statements, *itemId);
            ++result.deleted;
            result.deletedIDs.append(*itemId);
        }

        pruneUnreferencedMissingMailFolders();
        return result;
    });
}
