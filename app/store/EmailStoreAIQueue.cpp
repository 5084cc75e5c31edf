// The background-analysis queue: the emails rows waiting for analysis, the
// re-check of a batch against the rows as they are now, the guarded failure
// record and the operations that queue messages again.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

#include <QSet>

namespace {

const QByteArray queueAgain = "UPDATE emails SET ai_status = 'pending', ai_error = NULL WHERE ";

} // namespace

QList<Email> EmailStore::pendingEmails(bool includeFailed, qint64 limit,
                                       const std::optional<QDateTime> &receivedSince)
{
    std::lock_guard lock(m_mutex);
    QByteArray sql = includeFailed ? "SELECT * FROM emails WHERE ai_status IN ('pending', 'failed')"
                                   : "SELECT * FROM emails WHERE ai_status = 'pending'";
    sql += QByteArray(" AND is_outgoing = 0 AND ") + MailConditions::senderNotBlocked;
    Parameters values;
    if (receivedSince) {
        sql += " AND date_received >= ?";
        values.append(Json::secondsSince1970(*receivedSince));
    }
    values.append(limit);
    QList<Email> emails;
    for (const Row &row : query(sql + " ORDER BY date_received DESC LIMIT ?", values))
        emails.append(email(row));
    return emails;
}

QList<Email> EmailStore::revalidatedPendingAIEmails(const QList<Email> &batch, const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    if (batch.isEmpty())
        return {};
    QStringList ids;
    QSet<QString> seen;
    for (const Email &member : batch) {
        if (!seen.contains(member.id)) {
            seen.insert(member.id);
            ids.append(member.id);
        }
    }
    const double cutoff = Json::secondsSince1970(receivedSince);
    QHash<QString, Email> fresh;
    for (const QStringList &chunk : SqlLists::chunked(ids, identifierChunkSize)) {
        Parameters values(chunk.cbegin(), chunk.cend());
        values.append(cutoff);
        const Rows rows = query("SELECT * FROM emails WHERE item_id IN (" + SqlLists::placeholders(chunk.size())
                                    + ") AND date_received >= ? AND " + MailConditions::analysisWaiting,
                                values);
        for (const Row &row : rows) {
            Email stored = email(row);
            fresh.insert(stored.id, std::move(stored));
        }
    }
    // The analysis of a member that changed since the batch was taken
    // describes text that is no longer stored.
    QList<Email> result;
    for (const Email &member : batch) {
        const auto stored = fresh.constFind(member.id);
        if (stored != fresh.cend() && stored->changeKey == member.changeKey && stored->body == member.body)
            result.append(*stored);
    }
    return result;
}

bool EmailStore::hasPendingAIWork(const QStringList &itemIds)
{
    std::lock_guard lock(m_mutex);
    const QStringList distinct(QSet<QString>(itemIds.cbegin(), itemIds.cend()).values());
    for (const QStringList &chunk : SqlLists::chunked(distinct, identifierChunkSize)) {
        const Rows rows = query("SELECT 1 FROM emails WHERE item_id IN (" + SqlLists::placeholders(chunk.size())
                                    + ") AND " + MailConditions::analysisWaiting + " LIMIT 1",
                                Parameters(chunk.cbegin(), chunk.cend()));
        if (!rows.isEmpty())
            return true;
    }
    return false;
}

bool EmailStore::markFailed(const QString &itemId, const QString &error,
                            const std::optional<QString> &expectedChangeKey,
                            const std::optional<QString> &expectedBody)
{
    std::lock_guard lock(m_mutex);
    QByteArray sql =
        "UPDATE emails SET ai_status = 'failed', ai_error = ? WHERE item_id = ? AND " + MailConditions::analysisWaiting;
    Parameters values{error, itemId};
    if (expectedChangeKey) {
        sql += " AND change_key = ?";
        values.append(*expectedChangeKey);
    }
    if (expectedBody) {
        sql += " AND body = ?";
        values.append(*expectedBody);
    }
    run(sql, values);
    return sqlite3_changes(m_db.get()) > 0;
}

void EmailStore::markPending(const QStringList &itemIds)
{
    std::lock_guard lock(m_mutex);
    for (const QStringList &chunk : SqlLists::chunked(itemIds, identifierChunkSize))
        run(queueAgain + "item_id IN (" + SqlLists::placeholders(chunk.size()) + ") AND is_outgoing = 0",
            Parameters(chunk.cbegin(), chunk.cend()));
}

void EmailStore::requeueFailedAIEmails(const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    run(queueAgain + "ai_status = 'failed' AND is_outgoing = 0 AND date_received >= ? AND "
            + MailConditions::senderNotBlocked,
        {Json::secondsSince1970(receivedSince)});
}

void EmailStore::markAllPending(const std::optional<QDateTime> &receivedSince)
{
    std::lock_guard lock(m_mutex);
    if (receivedSince)
        run(queueAgain + "date_received >= ?", {Json::secondsSince1970(*receivedSince)});
    else
        run(queueAgain + "1 = 1");
}

void EmailStore::markPendingInFolders(const QStringList &folderKeys, const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    if (folderKeys.isEmpty())
        return;
    Parameters values{Json::secondsSince1970(receivedSince)};
    values.append(Parameters(folderKeys.cbegin(), folderKeys.cend()));
    run(queueAgain + "date_received >= ? AND is_outgoing = 0 AND COALESCE(folder, 'inbox') IN ("
            + SqlLists::placeholders(folderKeys.size()) + ")",
        values);
}

void EmailStore::markPendingExcludingFolders(const QStringList &folderKeys, const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    if (folderKeys.isEmpty()) {
        markAllPending(receivedSince);
        return;
    }
    Parameters values{Json::secondsSince1970(receivedSince)};
    values.append(Parameters(folderKeys.cbegin(), folderKeys.cend()));
    run(queueAgain + "date_received >= ? AND is_outgoing = 0 AND COALESCE(folder, 'inbox') NOT IN ("
            + SqlLists::placeholders(folderKeys.size()) + ")",
        values);
}

void EmailStore::markProcessedRow(const QString &itemId, TodoDetection todoDetection)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE emails SET todo_detection = ?, ai_status = 'processed', ai_error = NULL WHERE item_id = ?",
        {toRaw(todoDetection), itemId});
}
