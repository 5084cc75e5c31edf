// The user's own attachment folders of the Files space and the filing of
// attachments into them. Folders live only in this database.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "domain/UuidText.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

#include <QSet>

namespace {

const QString emptyFolderName = QStringLiteral("folder name cannot be empty");

} // namespace

MailAttachmentFolder EmailStore::mailAttachmentFolder(const Row &row)
{
    return {RowCells::text(row, "id"), RowCells::text(row, "name"), RowCells::integer(row, "position"),
            RowCells::integer(row, "attachment_count")};
}

QList<MailAttachmentFolder> EmailStore::mailAttachmentFolders()
{
    std::lock_guard lock(m_mutex);
    // Counted like the Files space shows them: visible attachments only.
    const Rows rows = query(
        QByteArray("SELECT f.id AS id, f.name AS name, f.position AS position, "
                   "(SELECT COUNT(*) FROM mail_attachments a JOIN emails ON emails.item_id = a.email_id "
                   "JOIN mail_attachment_index i ON i.email_id = a.email_id AND i.change_key = emails.change_key "
                   "WHERE a.local_folder_id = f.id AND a.is_file = 1 AND ")
        + MailConditions::senderNotBlocked
        + ") AS attachment_count FROM mail_attachment_folders f ORDER BY f.position, f.name COLLATE NOCASE, f.id");
    QList<MailAttachmentFolder> folders;
    for (const Row &row : rows)
        folders.append(mailAttachmentFolder(row));
    return folders;
}

MailAttachmentFolder EmailStore::createMailAttachmentFolder(const QString &name)
{
    std::lock_guard lock(m_mutex);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw StoreError::sqlite(emptyFolderName);
    return inTransaction([&] {
        const Rows rows = query("SELECT COALESCE(MAX(position) + 1, 0) AS next_position FROM mail_attachment_folders");
        const qint64 position = rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "next_position");
        const QString id = UuidText::write(QUuid::createUuid());
        const double now = Json::secondsSince1970(m_clock->now());
        run("INSERT INTO mail_attachment_folders (id, name, position, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
            {id, trimmed, position, now, now});
        return MailAttachmentFolder{id, trimmed, position, 0};
    });
}

void EmailStore::renameMailAttachmentFolder(const QString &id, const QString &name)
{
    std::lock_guard lock(m_mutex);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw StoreError::sqlite(emptyFolderName);
    run("UPDATE mail_attachment_folders SET name = ?, updated_at = ? WHERE id = ?",
        {trimmed, Json::secondsSince1970(m_clock->now()), id});
}

void EmailStore::deleteMailAttachmentFolder(const QString &id)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        run("UPDATE mail_attachments SET local_folder_id = NULL WHERE local_folder_id = ?", {id});
        run("DELETE FROM mail_attachment_folders WHERE id = ?", {id});
    });
}

void EmailStore::assignMailAttachments(const QStringList &ids, const std::optional<QString> &toFolder)
{
    std::lock_guard lock(m_mutex);
    if (ids.isEmpty())
        return;
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    const QList<QStringList> chunks = SqlLists::chunked(distinct, identifierChunkSize);
    inTransaction([&] {
        if (toFolder && query("SELECT 1 FROM mail_attachment_folders WHERE id = ?", {*toFolder}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("the attachment folder no longer exists"));
        qint64 found = 0;
        for (const QStringList &chunk : chunks) {
            Parameters values;
            for (const QString &id : chunk)
                values.append(id);
            const Rows rows = query("SELECT COUNT(*) AS found FROM mail_attachments WHERE id IN ("
                                        + SqlLists::placeholders(chunk.size()) + ")",
                                    values);
            found += rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "found");
        }
        // A reconciliation may have replaced an attachment since the list
        // was shown: filing the rest would silently drop the user's choice.
        if (found != distinct.size())
            throw StoreError::sqlite(QStringLiteral("one or more attachments changed; reload and try again"));
        for (const QStringList &chunk : chunks) {
            Parameters values{toFolder};
            for (const QString &id : chunk)
                values.append(id);
            run("UPDATE mail_attachments SET local_folder_id = ? WHERE id IN (" + SqlLists::placeholders(chunk.size())
                    + ")",
                values);
        }
    });
}
