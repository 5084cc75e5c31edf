// The local mirror of the server's mail folders (mail_folders).
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

namespace {

const QString subfolderKeyPrefix = QStringLiteral("folder:");

} // namespace

void EmailStore::upsertMailFolderRow(const QString &folderId, const QString &displayName, const QString &parentId,
                                     double now)
{
    // is_inbox of an existing row is not the caller's to change.
    run("INSERT INTO mail_folders (folder_id, display_name, parent_id, is_inbox, missing_since, updated_at) "
        "VALUES (?, ?, ?, 0, NULL, ?) "
        "ON CONFLICT(folder_id) DO UPDATE SET display_name = excluded.display_name, "
        "parent_id = excluded.parent_id, missing_since = NULL, updated_at = excluded.updated_at",
        {folderId, displayName, parentId, now});
}

void EmailStore::replaceMailFolders(const QList<EWSFolder> &folders, const std::optional<QString> &inboxId,
                                    const QString &inboxName)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    QStringList listed;
    listed.reserve(folders.size());
    for (const EWSFolder &folder : folders)
        listed.append(folder.id);

    inTransaction([&] {
        for (const EWSFolder &folder : folders)
            upsertMailFolderRow(folder.id, folder.displayName, folder.parentId, now);
        if (inboxId && !inboxId->isEmpty()) {
            // The inbox's stored parent stays: only a new row gets the empty one.
            run("INSERT INTO mail_folders (folder_id, display_name, parent_id, is_inbox, missing_since, updated_at) "
                "VALUES (?, ?, '', 1, NULL, ?) "
                "ON CONFLICT(folder_id) DO UPDATE SET display_name = excluded.display_name, is_inbox = 1, "
                "missing_since = NULL, updated_at = excluded.updated_at",
                {*inboxId, inboxName, now});
        }
        // A folder already missing keeps the time it first went missing. The
        // listed identifiers travel as one JSON value, whatever their number.
        run("UPDATE mail_folders SET missing_since = COALESCE(missing_since, ?) "
            "WHERE is_inbox = 0 AND folder_id NOT IN (SELECT value FROM json_each(?))",
            {now, SqlLists::jsonTextArray(listed)});
        pruneUnreferencedMissingMailFolders();
    });
}

void EmailStore::pruneUnreferencedMissingMailFolders()
{
    std::lock_guard lock(m_mutex);
    // A NULL folder is the inbox, which never equals a subfolder key, so the
    // plain comparison covers it. A folder naming itself as parent does not
    // keep itself alive.
    for (;;) {
        run("DELETE FROM mail_folders WHERE is_inbox = 0 AND missing_since IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM emails WHERE emails.folder = 'folder:' || mail_folders.folder_id) "
            "AND NOT EXISTS (SELECT 1 FROM mail_folders AS child "
            "WHERE child.parent_id = mail_folders.folder_id AND child.folder_id <> mail_folders.folder_id)");
        if (sqlite3_changes(m_db.get()) == 0)
            break;
    }
}

void EmailStore::upsertMailFolder(const QString &folderId, const QString &displayName, const QString &parentId)
{
    std::lock_guard lock(m_mutex);
    upsertMailFolderRow(folderId, displayName, parentId, Json::secondsSince1970(m_clock->now()));
}

void EmailStore::renameMailFolder(const QString &folderId, const QString &displayName)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE mail_folders SET display_name = ?, updated_at = ? WHERE folder_id = ?",
        {displayName, Json::secondsSince1970(m_clock->now()), folderId});
}

void EmailStore::removeMailFolder(const QString &folderId)
{
    std::lock_guard lock(m_mutex);
    const QString key = subfolderKeyPrefix + folderId;
    inTransaction([&] {
        const Rows rows = query("SELECT COUNT(*) AS n FROM emails WHERE COALESCE(folder, 'inbox') = ?", {key});
        const qint64 count = rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "n");
        if (count != 0)
            throw StoreError::folderNotEmpty(count);
        run("DELETE FROM mail_folders WHERE folder_id = ?", {folderId});
        run("DELETE FROM sync_state WHERE folder = ?", {key});
    });
}

QList<MailFolder> EmailStore::mailFolders()
{
    std::lock_guard lock(m_mutex);
    QList<MailFolder> folders;
    const Rows rows = query("SELECT folder_id, display_name, parent_id, is_inbox, missing_since FROM mail_folders "
                            "ORDER BY display_name COLLATE NOCASE");
    for (const Row &row : rows) {
        const std::optional<QString> id = RowCells::optionalText(row, "folder_id");
        if (!id)
            continue;
        MailFolder folder;
        folder.id = *id;
        folder.displayName = RowCells::text(row, "display_name");
        folder.parentId = RowCells::text(row, "parent_id");
        folder.isInbox = RowCells::flag(row, "is_inbox");
        if (const std::optional<double> missing = RowCells::real(row, "missing_since"))
            folder.missingSince = Json::fromSecondsSince1970(*missing);
        folders.append(folder);
    }
    return folders;
}

QHash<QString, qint64> EmailStore::folderEmailCounts()
{
    std::lock_guard lock(m_mutex);
    static const QByteArray sql = QByteArray("SELECT COALESCE(folder, 'inbox') AS folder_key, COUNT(*) AS n FROM emails "
                                             "WHERE ")
        + MailConditions::senderNotBlocked + " GROUP BY folder_key";
    QHash<QString, qint64> counts;
    for (const Row &row : query(sql)) {
        if (const std::optional<QString> key = RowCells::optionalText(row, "folder_key"))
            counts.insert(*key, RowCells::integer(row, "n"));
    }
    return counts;
}

qint64 EmailStore::emailCount(const QString &inFolder)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT COUNT(*) AS n FROM emails WHERE COALESCE(folder, 'inbox') = ?", {inFolder});
    return rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "n");
}

void EmailStore::setEmailFolderForDemo(const QStringList &itemIds, const QString &folderKey)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    for (const QStringList &chunk : SqlLists::chunked(itemIds, identifierChunkSize)) {
        Parameters parameters{folderKey, now};
        for (const QString &id : chunk)
            parameters.append(id);
        run("UPDATE emails SET folder = ?, updated_at = ? WHERE item_id IN (" + SqlLists::placeholders(chunk.size())
                + ")",
            parameters);
    }
}
