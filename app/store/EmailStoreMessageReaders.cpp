// Readers that hand out Email records: by identifier, following the aliases
// of moved messages, and the live tags every record carries.
#include "store/EmailStore.h"

#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

#include <algorithm>

QList<Email> EmailStore::withTags(QList<Email> emails)
{
    std::lock_guard lock(m_mutex);
    if (emails.isEmpty())
        return emails;

    QStringList ids;
    ids.reserve(emails.size());
    for (const Email &email : std::as_const(emails))
        ids.append(email.id);

    // One query per chunk of records; within a message the order is: user
    // tags, then tags with a confidence (highest first), then the rest, older
    // before newer.
    QHash<QString, QStringList> tagsById;
    for (const QStringList &chunk : SqlLists::chunked(ids, identifierChunkSize)) {
        const QByteArray sql = "SELECT email_id, tag FROM email_tags WHERE source IS NOT 'removed' AND email_id IN ("
            + SqlLists::placeholders(chunk.size())
            + ") ORDER BY CASE WHEN source = 'user' THEN 0 ELSE 1 END, "
              "CASE WHEN confidence IS NULL THEN 1 ELSE 0 END, confidence DESC, created_at ASC";
        const Rows rows = query(sql, Parameters(chunk.cbegin(), chunk.cend()));
        for (const Row &row : rows) {
            const std::optional<QString> emailId = RowCells::optionalText(row, "email_id");
            const std::optional<QString> tag = RowCells::optionalText(row, "tag");
            if (emailId && tag)
                tagsById[*emailId].append(*tag);
        }
    }
    for (Email &email : emails)
        email.tags = tagsById.value(email.id);
    return emails;
}

QList<Email> EmailStore::emails(const QStringList &itemIds)
{
    std::lock_guard lock(m_mutex);
    QList<Email> result;
    for (const QStringList &chunk : SqlLists::chunked(itemIds, identifierChunkSize)) {
        const QByteArray sql = "SELECT * FROM emails WHERE item_id IN (" + SqlLists::placeholders(chunk.size())
            + ") AND " + MailConditions::senderNotBlocked + " ORDER BY date_received DESC";
        QList<Email> found;
        for (const Row &row : query(sql, Parameters(chunk.cbegin(), chunk.cend())))
            found.append(email(row));
        result.append(withTags(std::move(found)));
    }
    // Chunks were each sorted; this orders across them. Undated mail counts as
    // the most distant past.
    std::stable_sort(result.begin(), result.end(), [](const Email &a, const Email &b) {
        if (!b.dateReceived)
            return a.dateReceived.has_value();
        return a.dateReceived && *a.dateReceived > *b.dateReceived;
    });
    return result;
}

std::optional<Email> EmailStore::emailResolvingIdentity(const QString &itemId,
                                                        const std::optional<QString> &internetMessageId)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> current = currentEmailId(itemId, internetMessageId);
    if (!current)
        return std::nullopt;
    const QList<Email> found = emails({*current});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Email> EmailStore::emailsResolvingIdentities(const QStringList &itemIds)
{
    std::lock_guard lock(m_mutex);
    QStringList resolved;
    QSet<QString> seen;
    for (const QString &itemId : itemIds) {
        const std::optional<QString> current = currentEmailId(itemId);
        if (current && !seen.contains(*current)) {
            seen.insert(*current);
            resolved.append(*current);
        }
    }
    return emails(resolved);
}
