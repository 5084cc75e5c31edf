// Files attached to private tasks and calendar events, and the journal
// (attachment_file_gc) through which the stored copies of deleted rows are
// removed from disk only after the deleting transaction committed: a file
// cannot take part in a rollback, a journal row can.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/FileSystemError.h"
#include "store/TaskRowValues.h"

#include <QDir>
#include <QUuid>

using namespace TaskRowValues;

namespace {

const QString invalidPath = QStringLiteral("invalid stored attachment path");

// The user-facing text of whatever the attachment file remover threw.
QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError &error) {
        return error.localizedDescription();
    } catch (const FileSystemError &error) {
        return error.localizedDescription();
    } catch (const AttachmentFileError &error) {
        return error.localizedDescription();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// LIKE pattern for "contains `text`", with the backslash as escape character.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

constexpr char attachmentColumns[] = "SELECT id, todo_id, event_id, kind, filename, content_type, size, rel_path, "
                                     "bookmark, last_path, created_at, origin FROM attachments ";

} // namespace

AttachmentItem EmailStore::attachment(const Row &row)
{
    AttachmentItem item;
    item.id = RowCells::text(row, "id");
    item.todoId = RowCells::optionalText(row, "todo_id");
    item.eventId = RowCells::optionalText(row, "event_id");
    item.kind = RowCells::optionalText(row, "kind") == u"copy" ? AttachmentKind::copy : AttachmentKind::link;
    item.filename = RowCells::text(row, "filename");
    item.contentType = RowCells::text(row, "content_type");
    item.size = integer(row, "size");
    item.relPath = RowCells::optionalText(row, "rel_path");
    item.bookmark = RowCells::cell(row, "bookmark").blobValue();
    item.lastPath = RowCells::optionalText(row, "last_path");
    item.createdAt = date(row, "created_at");
    item.origin = RowCells::optionalText(row, "origin") == u"mail" ? AttachmentOrigin::mail : AttachmentOrigin::user;
    return item;
}

bool EmailStore::isSafeStoredAttachmentPath(const QString &relPath) const
{
    const QStringList components = relPath.split(QLatin1Char('/'));
    if (components.size() < 2)
        return false;
    for (const QString &component : components) {
        if (component.isEmpty() || component == u"." || component == u"..")
            return false;
    }
    try {
        m_attachmentFiles.copyDirectory(relPath);
    } catch (const AttachmentFileError &) {
        return false;
    }
    const QString root = QDir::cleanPath(m_attachmentFiles.rootDirectory);
    return QDir::cleanPath(root + QLatin1Char('/') + relPath).startsWith(root + QLatin1Char('/'));
}

QList<AttachmentItem> EmailStore::attachmentsForTodo(const QString &todoId)
{
    std::lock_guard lock(m_mutex);
    QList<AttachmentItem> items;
    for (const Row &row : query(QByteArray(attachmentColumns) + "WHERE todo_id = ? ORDER BY created_at ASC", {todoId}))
        items.append(attachment(row));
    return items;
}

QList<AttachmentItem> EmailStore::attachmentsForEvent(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    QList<AttachmentItem> items;
    for (const Row &row :
         query(QByteArray(attachmentColumns) + "WHERE event_id = ? ORDER BY created_at ASC", {eventId}))
        items.append(attachment(row));
    return items;
}

QList<AttachmentItem> EmailStore::attachmentsMatching(const QString &text, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    QList<AttachmentItem> items;
    for (const Row &row : query(QByteArray(attachmentColumns)
                                    + "WHERE filename LIKE ? ESCAPE '\\' ORDER BY created_at DESC LIMIT ?",
                                {containsPattern(text), limit}))
        items.append(attachment(row));
    return items;
}

QString EmailStore::insertAttachment(const NewAttachment &attachment)
{
    std::lock_guard lock(m_mutex);
    if (attachment.kind == AttachmentKind::copy
        && (!attachment.relPath || !isSafeStoredAttachmentPath(*attachment.relPath)))
        throw StoreError::sqlite(invalidPath);
    const QString id = UuidText::write(QUuid::createUuid());
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        if (attachment.todoId && query("SELECT 1 FROM todos WHERE id = ?", {*attachment.todoId}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("the task no longer exists"));
        run("INSERT INTO attachments (id, todo_id, event_id, kind, filename, content_type, size, rel_path, bookmark, "
            "last_path, created_at, origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, attachment.todoId, attachment.eventId, toRaw(attachment.kind), attachment.filename,
             attachment.contentType, attachment.size, attachment.relPath, attachment.bookmark, attachment.lastPath,
             seconds(now), toRaw(attachment.origin)});
        // A queued copy that is attached again must survive the next drain.
        if (attachment.relPath)
            run("DELETE FROM attachment_file_gc WHERE rel_path = ?", {*attachment.relPath});
        if (attachment.todoId)
            run("UPDATE todos SET user_modified = 1, updated_at = ? WHERE id = ?", {seconds(now), *attachment.todoId});
    });
    return id;
}

void EmailStore::purgeAttachments(QByteArrayView condition, const Parameters &values)
{
    const double now = seconds(m_clock->now());
    const Rows copies = query("SELECT DISTINCT rel_path FROM attachments WHERE kind = 'copy' "
                              "AND rel_path IS NOT NULL AND ("
                                  + condition.toByteArray() + ")",
                              values);
    run("DELETE FROM attachments WHERE " + condition.toByteArray(), values);
    // Rows may share one stored copy; its file goes only with the last of them.
    for (const Row &row : copies) {
        if (const std::optional<QString> relPath = RowCells::optionalText(row, "rel_path"))
            run("INSERT OR IGNORE INTO attachment_file_gc (rel_path, queued_at) SELECT ?1, ?2 "
                "WHERE NOT EXISTS (SELECT 1 FROM attachments WHERE rel_path = ?1)",
                {*relPath, now});
    }
}

void EmailStore::deleteAttachment(const QString &id)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] { purgeAttachments("id = ?", {id}); });
}

void EmailStore::deleteEventAttachments(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] { purgeAttachments("event_id = ?", {eventId}); });
}

void EmailStore::enqueueAttachmentFileForCleanup(const QString &relPath)
{
    std::lock_guard lock(m_mutex);
    if (!isSafeStoredAttachmentPath(relPath))
        throw StoreError::sqlite(invalidPath);
    run("INSERT OR IGNORE INTO attachment_file_gc (rel_path, queued_at) VALUES (?, ?)",
        {relPath, seconds(m_clock->now())});
}

void EmailStore::drainAttachmentFileGarbage()
{
    std::lock_guard lock(m_mutex);
    // Removing a file whose journal delete could still roll back would lose it.
    Q_ASSERT_X(sqlite3_get_autocommit(m_db.get()) != 0, "drainAttachmentFileGarbage", "called inside a transaction");
    QStringList failures;
    for (const Row &row : query("SELECT rel_path FROM attachment_file_gc ORDER BY queued_at ASC, rel_path ASC")) {
        const std::optional<QString> relPath = RowCells::optionalText(row, "rel_path");
        if (!relPath)
            continue;
        if (!isSafeStoredAttachmentPath(*relPath)) {
            failures.append(*relPath + QStringLiteral(": ") + invalidPath);
            continue;
        }
        try {
            // A copy that an attachment row names again is in use: it only
            // leaves the queue.
            if (query("SELECT 1 FROM attachments WHERE rel_path = ? LIMIT 1", {*relPath}).isEmpty())
                removeAttachmentFile(*relPath);
        } catch (...) {
            failures.append(*relPath + QStringLiteral(": ") + describe(std::current_exception()));
            continue;
        }
        try {
            run("DELETE FROM attachment_file_gc WHERE rel_path = ?", {*relPath});
        } catch (...) {
            failures.append(*relPath + QStringLiteral(": ") + describe(std::current_exception()));
        }
    }
    if (!failures.isEmpty())
        throw AttachmentFileCleanupError(failures);
}

void EmailStore::clearAttachmentFileGarbageAfterRemovingAllFiles()
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM attachment_file_gc");
}

void EmailStore::updateAttachmentBookmark(const QString &id, const QByteArray &bookmark, const QString &lastPath)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE attachments SET bookmark = ?, last_path = ? WHERE id = ?", {bookmark, lastPath, id});
}

QHash<QString, qint64> EmailStore::attachmentCountsByTodo()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, qint64> counts;
    for (const Row &row :
         query("SELECT todo_id, COUNT(*) AS count FROM attachments WHERE todo_id IS NOT NULL GROUP BY todo_id")) {
        if (const std::optional<QString> todoId = RowCells::optionalText(row, "todo_id"))
            counts.insert(*todoId, integer(row, "count").value_or(0));
    }
    return counts;
}
