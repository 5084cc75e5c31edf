// The user's read and flag marks, and the details fetched after a sync page
// (body, recipients, conversation, Message-ID, attachment list).
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"

namespace {

const QString messageGone = QStringLiteral("the message no longer exists");

} // namespace

void EmailStore::setReadFlag(const QString &itemId, bool isRead, const std::optional<QString> &changeKey)
{
    std::lock_guard lock(m_mutex);
    // A write queued before a move reaches the message under its new identifier.
    const std::optional<QString> current = currentEmailId(itemId);
    if (!current)
        throw StoreError::sqlite(messageGone);
    if (changeKey && !changeKey->isEmpty())
        run("UPDATE emails SET is_read = ?, change_key = ? WHERE item_id = ?", {isRead, *changeKey, *current});
    else
        run("UPDATE emails SET is_read = ? WHERE item_id = ?", {isRead, *current});
}

QString EmailStore::setFlagged(const QString &itemId, bool isFlagged)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> current = currentEmailId(itemId);
    if (!current)
        throw StoreError::sqlite(messageGone);
    run("UPDATE emails SET is_flagged = ? WHERE item_id = ?", {isFlagged, *current});
    return *current;
}

void EmailStore::setDetailsRow(const QString &itemId, const ItemDetails &details)
{
    std::lock_guard lock(m_mutex);
    // A changed body makes the embedding stale; an unchanged one keeps it.
    if (!details.body.isEmpty()) {
        run("DELETE FROM embeddings WHERE email_id = ?1 "
            "AND EXISTS (SELECT 1 FROM emails WHERE item_id = ?1 AND body IS NOT ?2)",
            {itemId, details.body});
    }
    // The fetch and lookup times are set even when nothing came back, so the
    // message is not asked for again.
    const double now = Json::secondsSince1970(m_clock->now());
    run("UPDATE emails SET body = CASE WHEN ?1 <> '' THEN ?1 ELSE body END, recipients = ?2, "
        "conversation_id = CASE WHEN ?3 <> '' THEN ?3 ELSE conversation_id END, conversation_id_checked_at = ?5, "
        "internet_message_id = CASE WHEN ?4 <> '' THEN ?4 ELSE internet_message_id END, body_fetched_at = ?5 "
        "WHERE item_id = ?6",
        {details.body, details.recipients, details.conversationId, details.internetMessageId, now, itemId});
}

void EmailStore::setDetails(const QString &itemId, const ItemDetails &details)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        setDetailsRow(itemId, details);
        // Only a complete list may replace the stored one.
        if (details.attachmentMetadataIsComplete)
            reconcileMailAttachments(itemId, details.attachments, std::nullopt);
    });
}

void EmailStore::setDetailsBatch(const QMap<QString, ItemDetails> &details)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        for (auto it = details.cbegin(); it != details.cend(); ++it) {
            setDetailsRow(it.key(), it.value());
            if (it->attachmentMetadataIsComplete)
                reconcileMailAttachments(it.key(), it->attachments, std::nullopt);
        }
    });
}

void EmailStore::setMailAttachmentMetadataBatch(const QMap<QString, QList<EWSAttachmentInfo>> &attachments)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        for (auto it = attachments.cbegin(); it != attachments.cend(); ++it)
            reconcileMailAttachments(it.key(), it.value(), std::nullopt);
    });
}

QStringList EmailStore::emailIdsMissingBodies(const std::optional<QDateTime> &receivedSince, int limit)
{
    std::lock_guard lock(m_mutex);
    Rows rows;
    if (receivedSince) {
        rows = query("SELECT item_id FROM emails WHERE body = '' AND body_fetched_at IS NULL "
                     "AND date_received >= ? ORDER BY date_received DESC LIMIT ?",
                     {Json::secondsSince1970(*receivedSince), limit});
    } else {
        rows = query("SELECT item_id FROM emails WHERE body = '' AND body_fetched_at IS NULL "
                     "ORDER BY date_received DESC LIMIT ?",
                     {limit});
    }
    QStringList ids;
    for (const Row &row : rows) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "item_id"))
            ids.append(*id);
    }
    return ids;
}

QStringList EmailStore::emailIdsMissingConversationMetadata(int limit)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT item_id FROM emails WHERE conversation_id = '' "
                            "AND conversation_id_checked_at IS NULL ORDER BY date_received DESC LIMIT ?",
                            {limit});
    QStringList ids;
    for (const Row &row : rows) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "item_id"))
            ids.append(*id);
    }
    return ids;
}

void EmailStore::setConversationMetadata(const QMap<QString, QString> &conversationIds)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    inTransaction([&] {
        for (auto it = conversationIds.cbegin(); it != conversationIds.cend(); ++it) {
            run("UPDATE emails SET conversation_id = CASE WHEN ?1 <> '' THEN ?1 ELSE conversation_id END, "
                "conversation_id_checked_at = ?2 WHERE item_id = ?3",
                {it.value(), now, it.key()});
        }
    });
}
