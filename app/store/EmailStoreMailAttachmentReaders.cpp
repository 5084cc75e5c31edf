// Readers of the attachment index: the search list, the Files space's page of
// stacks, the scope counts, the other files of a message and earlier copies
// of a file. All of them show visible attachments only (see
// mailAttachmentQuery).
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

#include <algorithm>
#include <limits>

namespace {

using Row = EmailStore::Row;

// The file or sender text as a LIKE pattern (escape character "\"): the
// user's "%" and "_" are literal characters.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The page order of a stack's representatives, per sort (columns of the
// ranked candidates).
QByteArray representativeOrder(FilesSort sort)
{
    switch (sort) {
    case FilesSort::newest:
        return "date_received IS NULL, date_received DESC, name COLLATE files_name, id";
    case FilesSort::oldest:
        return "date_received IS NULL, date_received ASC, name COLLATE files_name, id";
    case FilesSort::name:
        return "name COLLATE files_name, id";
    case FilesSort::size:
        return "COALESCE(size, 0) DESC, name COLLATE files_name, id";
    }
    Q_UNREACHABLE();
    return {};
}

QStringList sortedRawKinds(const QSet<MailAttachmentType> &types)
{
    QStringList raw;
    for (const MailAttachmentType type : types)
        raw.append(toRaw(type));
    raw.sort();
    return raw;
}

} // namespace

EmailStore::MailAttachmentQuery EmailStore::mailAttachmentQuery(const MailAttachmentFilters &filters)
{
    MailAttachmentQuery result;
    // The checkpoint join keeps only attachments indexed for the message's
    // present revision: a list fetched for an older one may be outdated.
    result.sql = QByteArray("SELECT a.id AS id, a.email_id AS email_id, a.name AS name, "
                            "a.content_type AS content_type, a.size AS size, a.local_folder_id AS local_folder_id, "
                            "emails.from_name AS from_name, emails.from_email AS from_email, "
                            "emails.subject AS subject, emails.date_received AS date_received "
                            "FROM mail_attachments a JOIN emails ON emails.item_id = a.email_id "
                            "JOIN mail_attachment_index i ON i.email_id = a.email_id "
                            "AND i.change_key = emails.change_key "
                            "WHERE a.is_file = 1 AND ")
        + MailConditions::senderNotBlocked;
    const QString filename = filters.filenameQuery.trimmed();
    if (!filename.isEmpty()) {
        result.sql += " AND a.name LIKE ? ESCAPE '\\'";
        result.values.append(containsPattern(filename));
    }
    const QString sender = filters.senderQuery.trimmed();
    if (!sender.isEmpty()) {
        result.sql += " AND (emails.from_name LIKE ? ESCAPE '\\' OR emails.from_email LIKE ? ESCAPE '\\')";
        result.values.append(containsPattern(sender));
        result.values.append(containsPattern(sender));
    }
    if (filters.receivedAfter) {
        result.sql += " AND emails.date_received >= ?";
        result.values.append(Json::secondsSince1970(*filters.receivedAfter));
    }
    if (filters.receivedBefore) {
        result.sql += " AND emails.date_received < ?";
        result.values.append(Json::secondsSince1970(*filters.receivedBefore));
    }
    if (filters.unfiledOnly) {
        result.sql += " AND a.local_folder_id IS NULL";
    } else if (filters.folderId) {
        result.sql += " AND a.local_folder_id = ?";
        result.values.append(*filters.folderId);
    }
    if (filters.minSize) {
        result.sql += " AND a.size >= ?";
        result.values.append(*filters.minSize);
    }
    return result;
}

MailAttachmentItem EmailStore::mailAttachment(const Row &row)
{
    MailAttachmentItem item;
    item.id = RowCells::text(row, "id");
    item.emailId = RowCells::text(row, "email_id");
    item.filename = RowCells::text(row, "name");
    item.contentType = RowCells::text(row, "content_type");
    item.size = RowCells::cell(row, "size").intValue();
    item.senderName = RowCells::text(row, "from_name");
    item.senderEmail = RowCells::text(row, "from_email");
    item.subject = RowCells::text(row, "subject");
    if (const std::optional<double> received = RowCells::real(row, "date_received"))
        item.receivedAt = Json::fromSecondsSince1970(*received);
    item.folderId = RowCells::optionalText(row, "local_folder_id");
    return item;
}

QList<MailAttachmentItem> EmailStore::mailAttachments(const MailAttachmentFilters &filters, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit < 1)
        return {};
    const MailAttachmentQuery base = mailAttachmentQuery(filters);
    const QByteArray ordered = base.sql + " ORDER BY date_received DESC, name COLLATE NOCASE, id";
    QList<MailAttachmentItem> items;
    if (filters.types.isEmpty()) {
        Parameters values = base.values;
        values.append(limit);
        for (const Row &row : query(ordered + " LIMIT ?", values))
            items.append(mailAttachment(row));
        return items;
    }
    // The kinds are told from content type and name in code, page by page,
    // so a narrow kind over a large index reads no more than it needs.
    for (qint64 offset = 0;; offset += mailAttachmentPageRows) {
        Parameters values = base.values;
        values.append(mailAttachmentPageRows);
        values.append(offset);
        const Rows page = query(ordered + " LIMIT ? OFFSET ?", values);
        for (const Row &row : page) {
            MailAttachmentItem item = mailAttachment(row);
            if (!filters.types.contains(MailAttachmentTypes::detect(item.contentType, item.filename)))
                continue;
            items.append(std::move(item));
            if (items.size() >= limit)
                return items;
        }
        if (page.size() < mailAttachmentPageRows)
            return items;
    }
}

MailAttachmentPage EmailStore::mailAttachmentPage(const MailAttachmentFilters &filters, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit < 1)
        return {};
    registerMailAttachmentSQL();
    limit = std::min(limit, std::numeric_limits<qint64>::max() - 1);

    const MailAttachmentQuery base = mailAttachmentQuery(filters);
    QByteArray candidates = base.sql;
    Parameters values = base.values;
    if (!filters.types.isEmpty()) {
        const QStringList kinds = sortedRawKinds(filters.types);
        candidates += " AND files_type(a.content_type, a.name) IN (" + SqlLists::placeholders(kinds.size()) + ")";
        for (const QString &kind : kinds)
            values.append(kind);
    }
    values.append(limit + 1);
    values.append(limit);
    values.append(limit);

    // A stack is one name (files_stack_name) and one size; its newest copy
    // represents it in the page order. Only limit + 1 representatives are
    // numbered: the extra one tells whether another page exists.
    const QByteArray sql =
        "WITH candidates AS (" + candidates
        + "), ranked AS (SELECT candidates.*, ROW_NUMBER() OVER (PARTITION BY name COLLATE files_stack_name, size "
          "ORDER BY date_received DESC, name COLLATE files_name, id) AS copy_rank FROM candidates), "
          "representatives AS (SELECT name AS stack_name, size AS stack_size, ROW_NUMBER() OVER (ORDER BY "
        + representativeOrder(filters.sort)
        + ") AS stack_number FROM ranked WHERE copy_rank = 1 ORDER BY stack_number LIMIT ?) "
          "SELECT candidates.*, r.stack_number, (SELECT MAX(stack_number) FROM representatives) > ? "
          "AS can_load_more FROM representatives r JOIN candidates "
          "ON candidates.name = r.stack_name COLLATE files_stack_name AND candidates.size IS r.stack_size "
          "WHERE r.stack_number <= ? "
          "ORDER BY r.stack_number, candidates.date_received DESC, candidates.name COLLATE files_name, candidates.id";

    const Rows rows = query(sql, values);
    MailAttachmentPage page;
    page.canLoadMore = !rows.isEmpty() && RowCells::flag(rows.first(), "can_load_more");
    for (const Row &row : rows)
        page.items.append(mailAttachment(row));
    return page;
}

MailAttachmentScopeCounts EmailStore::mailAttachmentScopeCounts(const QDateTime &recentAfter, qint64 largeThreshold)
{
    std::lock_guard lock(m_mutex);
    const MailAttachmentQuery base = mailAttachmentQuery({});
    Parameters values{Json::secondsSince1970(recentAfter), largeThreshold};
    values.append(base.values);
    const Rows rows = query("SELECT COUNT(*) AS all_count, SUM(date_received >= ?) AS recent_count, "
                            "SUM(size >= ?) AS large_count, SUM(local_folder_id IS NULL) AS unfiled_count FROM ("
                                + base.sql + ")",
                            values);
    if (rows.isEmpty())
        return {};
    const Row &row = rows.first();
    return {RowCells::integer(row, "all_count"), RowCells::integer(row, "recent_count"),
            RowCells::integer(row, "large_count"), RowCells::integer(row, "unfiled_count")};
}

QList<MailAttachmentItem> EmailStore::mailAttachmentSiblings(const QString &ofAttachment, const QString &inEmail,
                                                             qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit < 1 || inEmail.isEmpty())
        return {};
    const MailAttachmentQuery base = mailAttachmentQuery({});
    Parameters values = base.values;
    values << inEmail << ofAttachment << limit;
    QList<MailAttachmentItem> items;
    for (const Row &row : query(base.sql + " AND a.email_id = ? AND a.id <> ? ORDER BY name COLLATE NOCASE, id LIMIT ?",
                                values))
        items.append(mailAttachment(row));
    return items;
}

QList<MailAttachmentItem> EmailStore::mailAttachmentHistory(const QString &filename,
                                                            const std::optional<QDateTime> &before,
                                                            const QString &excluding, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    const QString name = filename.trimmed();
    if (name.isEmpty() || limit < 1)
        return {};
    const MailAttachmentQuery base = mailAttachmentQuery({});
    QByteArray sql = base.sql + " AND TRIM(a.name) = ? COLLATE NOCASE AND a.id <> ?";
    Parameters values = base.values;
    values << name << excluding;
    if (before) {
        sql += " AND emails.date_received < ?";
        values.append(Json::secondsSince1970(*before));
    } else {
        // Without a date to compare with, only files as undated as the one
        // shown can be told apart as "earlier".
        sql += " AND emails.date_received IS NULL";
    }
    values.append(limit);
    QList<MailAttachmentItem> items;
    for (const Row &row : query(sql + " ORDER BY date_received DESC, id LIMIT ?", values))
        items.append(mailAttachment(row));
    return items;
}
