// The store's side of mail synchronisation: per-folder sync states and the
// application of one page of server changes.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/StatementCache.h"
#include "store/TaskRowValues.h"

namespace {

using TaskRowValues::optionalSeconds;

// The stored row of a message as far as a synchronised change needs it.
const QByteArray storedHeaderQuery =
    "SELECT change_key, subject, from_name, from_email FROM emails WHERE item_id = ?";

const QByteArray deleteChangedEmbedding = "DELETE FROM embeddings WHERE email_id = ?";

// The server's view of a message. Columns that the details fetch, the user or
// the analysis own are neither written on conflict nor named on insert (they
// take their defaults). The header texts are not updated here: they feed the
// full-text index, whose update trigger re-indexes the whole body whenever a
// text column is assigned, so they are written by headerUpdate only when
// they differ.
const QByteArray upsertEmail =
    "INSERT INTO emails (item_id, change_key, conversation_id, conversation_id_checked_at, subject, from_name, "
    "from_email, internet_message_id, quorvex_operation_id, date_received, is_read, has_attachments, is_outgoing, "
    "folder, ai_status, updated_at, ingested_at) "
    "VALUES (?1, ?2, ?3, CASE WHEN ?3 <> '' THEN ?14 END, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 'pending', "
    "?14, ?14) "
    "ON CONFLICT(item_id) DO UPDATE SET "
    "change_key = excluded.change_key, "
    "conversation_id = CASE WHEN excluded.conversation_id <> '' THEN excluded.conversation_id "
    "ELSE emails.conversation_id END, "
    "conversation_id_checked_at = CASE WHEN excluded.conversation_id <> '' THEN excluded.conversation_id_checked_at "
    "WHEN emails.change_key IS NOT excluded.change_key THEN NULL ELSE emails.conversation_id_checked_at END, "
    "internet_message_id = CASE WHEN excluded.internet_message_id <> '' THEN excluded.internet_message_id "
    "ELSE emails.internet_message_id END, "
    "quorvex_operation_id = CASE WHEN excluded.quorvex_operation_id <> '' THEN excluded.quorvex_operation_id "
    "ELSE emails.quorvex_operation_id END, "
    "date_received = excluded.date_received, "
    "is_read = excluded.is_read, "
    "has_attachments = excluded.has_attachments, "
    "is_outgoing = excluded.is_outgoing, "
    "folder = excluded.folder, "
    "ai_status = CASE WHEN emails.change_key IS excluded.change_key THEN emails.ai_status ELSE 'pending' END, "
    "updated_at = excluded.updated_at";

const QByteArray headerUpdate = "UPDATE emails SET subject = ?2, from_name = ?3, from_email = ?4 WHERE item_id = ?1";

const QByteArray deleteAttachmentRows = "DELETE FROM mail_attachments WHERE email_id = ?";
const QByteArray deleteAttachmentIndex = "DELETE FROM mail_attachment_index WHERE email_id = ?";

// Copies the message row into the queue, only while it is still in the
// reporting folder; a deletion reported again moves queued_at forward.
const QByteArray queueDeletion =
    "INSERT INTO pending_sync_deletes (item_id, folder, internet_message_id, subject, from_email, date_received, "
    "queued_at) "
    "SELECT item_id, ?2, COALESCE(internet_message_id, ''), COALESCE(subject, ''), COALESCE(from_email, ''), "
    "date_received, ?3 FROM emails WHERE item_id = ?1 AND COALESCE(folder, 'inbox') = ?2 "
    "ON CONFLICT(item_id) DO UPDATE SET folder = excluded.folder, "
    "internet_message_id = excluded.internet_message_id, subject = excluded.subject, "
    "from_email = excluded.from_email, date_received = excluded.date_received, queued_at = excluded.queued_at";

// deleteRows, in order. The first removes the message's automatic
// suggestions that nothing of the user's hangs on; every other task of the
// message stays. Deleting the emails row fires the triggers that remove its
// references, event and task links, analysed source and aliases.
const QByteArray deleteRowsStatements[] = {
    "DELETE FROM todos WHERE email_id = ?1 AND user_modified = 0 AND status IN ('open', 'backlog') "
    "AND reminder_at IS NULL AND event_id IS NULL AND person_id IS NULL AND note_id IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM todo_emails WHERE todo_emails.todo_id = todos.id) "
    "AND NOT EXISTS (SELECT 1 FROM comments WHERE comments.todo_id = todos.id) "
    "AND NOT EXISTS (SELECT 1 FROM attachments WHERE attachments.todo_id = todos.id) "
    "AND NOT EXISTS (SELECT 1 FROM todo_dependencies WHERE todo_dependencies.blocker_id = todos.id "
    "OR todo_dependencies.blocked_id = todos.id) "
    "AND NOT EXISTS (SELECT 1 FROM entity_references WHERE entity_references.owner_kind = 'todo' "
    "AND entity_references.owner_id = todos.id)",
    "DELETE FROM event_email_links WHERE email_id = ?1",
    "DELETE FROM emails WHERE item_id = ?1",
    "DELETE FROM comments WHERE email_id = ?1 AND todo_id IS NULL",
    "DELETE FROM email_tags WHERE email_id = ?1",
    "DELETE FROM embeddings WHERE email_id = ?1",
    "DELETE FROM mail_attachments WHERE email_id = ?1",
    "DELETE FROM mail_attachment_index WHERE email_id = ?1",
    "DELETE FROM pending_sync_deletes WHERE item_id = ?1",
};

} // namespace

std::optional<QString> EmailStore::syncState(const QString &folder)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT state FROM sync_state WHERE folder = ?", {folder});
    if (rows.isEmpty())
        return std::nullopt;
    return RowCells::optionalText(rows.first(), "state");
}

void EmailStore::saveSyncStateRow(const QString &folder, const QString &state)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO sync_state (folder, state, last_sync) VALUES (?, ?, ?) "
        "ON CONFLICT(folder) DO UPDATE SET state = excluded.state, last_sync = excluded.last_sync",
        {folder, state, Json::secondsSince1970(m_clock->now())});
    // Synchronised mail now belongs to the recorded owner for good.
    finalizeArchiveOwnerRow();
}

void EmailStore::clearSyncStates()
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM sync_state");
}

void EmailStore::pruneSubfolderSyncStates(const QStringList &keeping)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM sync_state WHERE folder LIKE 'folder:%' "
        "AND folder NOT IN (SELECT value FROM json_each(?))",
        {SqlLists::jsonTextArray(keeping)});
}

EmailStore::SyncPageResult EmailStore::applySyncPage(const QList<SyncChange> &changes,
                                                     const std::optional<QDateTime> &cutoff, const QString &folder,
                                                     bool isOutgoing, const QString &syncState,
                                                     bool advanceSyncState,
                                                     const std::optional<QSet<QString>> &replacementSnapshotItemIDs)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        StatementCache statements(m_db.get());
        SyncPageResult result = applyChangeRows(statements, changes, cutoff, folder, isOutgoing, true);

        if (replacementSnapshotItemIDs) {
            const QSet<QString> &snapshot = *replacementSnapshotItemIDs;
            // A message the server still lists in this folder is no deletion.
            const Rows queued = query("SELECT item_id FROM pending_sync_deletes WHERE folder = ?", {folder});
            for (const Row &row : queued) {
                const std::optional<QString> itemId = RowCells::optionalText(row, "item_id");
                if (itemId && snapshot.contains(*itemId))
                    statements.run("DELETE FROM pending_sync_deletes WHERE item_id = ? AND folder = ?",
                                   {*itemId, folder});
            }
            const Rows local = query("SELECT item_id FROM emails WHERE COALESCE(folder, 'inbox') = ?", {folder});
            for (const Row &row : local) {
                const std::optional<QString> itemId = RowCells::optionalText(row, "item_id");
                if (itemId && !snapshot.contains(*itemId)) {
                    queueSyncDelete(statements, *itemId, folder);
                    result.deleted.append(*itemId);
                }
            }
        }

        if (advanceSyncState)
            saveSyncStateRow(folder, syncState);
        return result;
    });
}

EmailStore::SyncPageResult EmailStore::applyChangeRows(StatementCache &statements, const QList<SyncChange> &changes,
                                                       const std::optional<QDateTime> &cutoff,
                                                       const QString &folder, bool isOutgoing, bool queueDeletes)
{
    std::lock_guard lock(m_mutex);
    SyncPageResult result;
    for (const SyncChange &change : changes) {
        switch (change.kind) {
        case SyncChangeKind::delete_:
            result.deleted.append(change.itemId);
            if (queueDeletes)
                queueSyncDelete(statements, change.itemId, folder);
            break;
        case SyncChangeKind::readFlagChange:
            statements.run("UPDATE emails SET is_read = ? WHERE item_id = ?", {change.isRead, change.itemId});
            break;
        case SyncChangeKind::create:
        case SyncChangeKind::update:
        case SyncChangeKind::upsert: {
            const std::optional<QDateTime> date =
                isOutgoing && change.dateSent ? change.dateSent : change.dateReceived;
            if (cutoff && date && *date < *cutoff)
                break;
            const bool existed = upsertRow(statements, change, isOutgoing, folder);
            result.changed.append(change.itemId);
            if (change.kind == SyncChangeKind::create || (change.kind == SyncChangeKind::upsert && !existed))
                result.created.append(change.itemId);
            break;
        }
        }
    }
    return result;
}

void EmailStore::upsert(const SyncChange &change, bool isOutgoing, const QString &folder)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        StatementCache statements(m_db.get());
        upsertRow(statements, change, isOutgoing, folder);
    });
}

bool EmailStore::upsertRow(StatementCache &statements, const SyncChange &change, bool isOutgoing,
                           const QString &folder)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    const std::optional<QDateTime> date = isOutgoing && change.dateSent ? change.dateSent : change.dateReceived;

    const Rows stored = statements.query(storedHeaderQuery, {change.itemId});
    const bool exists = !stored.isEmpty();
    // Content that may have changed loses its embedding; an unchanged
    // revision keeps it.
    if (exists && RowCells::cell(stored.first(), "change_key").textValue() != change.changeKey)
        statements.run(deleteChangedEmbedding, {change.itemId});

    statements.run(upsertEmail, {change.itemId, change.changeKey, change.conversationId, change.subject,
                                 change.fromName, change.fromEmail, change.internetMessageId,
                                 change.quorvexOperationId, optionalSeconds(date), change.isRead,
                                 change.hasAttachments, isOutgoing, folder, now});
    if (exists) {
        const Row &row = stored.first();
        if (RowCells::optionalText(row, "subject") != change.subject
            || RowCells::optionalText(row, "from_name") != change.fromName
            || RowCells::optionalText(row, "from_email") != change.fromEmail)
            statements.run(headerUpdate, {change.itemId, change.subject, change.fromName, change.fromEmail});
    }

    if (isOutgoing && !change.quorvexOperationId.isEmpty())
        reconcileOutgoingSentItem(change.quorvexOperationId, change.itemId,
                                  change.dateSent ? change.dateSent : change.dateReceived);
    // With attachments, the rows are left to the attachment reconciliation.
    if (!change.hasAttachments) {
        statements.run(deleteAttachmentRows, {change.itemId});
        statements.run(deleteAttachmentIndex, {change.itemId});
    }
    return exists;
}

void EmailStore::queueSyncDelete(StatementCache &statements, const QString &itemId, const QString &reportedBy)
{
    std::lock_guard lock(m_mutex);
    statements.run(queueDeletion, {itemId, reportedBy, Json::secondsSince1970(m_clock->now())});
}

void EmailStore::queueDeletesForVanishedMailFolders(StatementCache &statements, const QStringList &keeping)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT item_id, COALESCE(folder, 'inbox') AS folder_key FROM emails "
                            "WHERE folder LIKE 'folder:%' AND folder NOT IN (SELECT value FROM json_each(?))",
                            {SqlLists::jsonTextArray(keeping)});
    for (const Row &row : rows) {
        const std::optional<QString> itemId = RowCells::optionalText(row, "item_id");
        const std::optional<QString> folderKey = RowCells::optionalText(row, "folder_key");
        if (itemId && folderKey)
            queueSyncDelete(statements, *itemId, *folderKey);
    }
}

void EmailStore::deleteRows(StatementCache &statements, const QString &itemId)
{
    std::lock_guard lock(m_mutex);
    for (const QByteArray &sql : deleteRowsStatements)
        statements.run(sql, {itemId});
}

void EmailStore::deleteEmail(const QString &itemId)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        StatementCache statements(m_db.get());
        deleteRows(statements, itemId);
    });
}
