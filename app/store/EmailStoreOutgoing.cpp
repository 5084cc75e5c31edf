// Outgoing message rows: the durable journal of every message the user
// writes, from the first autosave to the sent copy.
#include "store/EmailStore.h"
#include "store/RowCells.h"

#include "domain/JsonDecoding.h"
#include "store/OutgoingMailError.h"
#include "store/TaskRowValues.h"

namespace {

using RowCells::flag;
using RowCells::optionalText;
using RowCells::text;

// Columns whose saved value wins when the save is newer, whatever the status.
const char *const contentColumns[] = {
    "message_kind", "reference_item_id", "reference_change_key", "subject", "recipient_summary", "to_recipients",
    "cc_recipients", "bcc_recipients", "reply_recipients_edited", "body", "reply_all",
};
// Columns a save only fills in: an absent value never erases a stored one.
const char *const serverColumns[] = {
    "server_draft_id", "server_draft_body", "server_draft_change_key", "sent_item_id", "sent_at",
};

QByteArray upsertStatement()
{
    const QByteArray newer = "excluded.updated_at >= outgoing_messages.updated_at";
    // The stored status and its error stay when the save would take a sent
    // row out of "sent", move a row the delivery owns back to an editable
    // state, or is older.
    const QByteArray keepStatus =
        "(outgoing_messages.status = 'sent' AND excluded.status != 'sent') "
        "OR (outgoing_messages.status IN ('sending', 'deliveryUnknown') "
        "AND excluded.status IN ('draft', 'savedDraft', 'queued', 'failed')) "
        "OR excluded.updated_at < outgoing_messages.updated_at";
    QByteArray sql =
        "INSERT INTO outgoing_messages (operation_id, message_kind, reference_item_id, reference_change_key, "
        "subject, recipient_summary, to_recipients, cc_recipients, bcc_recipients, body, reply_all, status, "
        "server_draft_id, server_draft_change_key, sent_item_id, last_error, created_at, updated_at, sent_at, "
        "server_draft_body, reply_recipients_edited) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(operation_id) DO UPDATE SET ";
    for (const char *column : contentColumns) {
        const QByteArray name(column);
        sql += name + " = CASE WHEN " + newer + " THEN excluded." + name + " ELSE outgoing_messages." + name + " END, ";
    }
    for (const char *column : {"status", "last_error"}) {
        const QByteArray name(column);
        sql += name + " = CASE WHEN " + keepStatus + " THEN outgoing_messages." + name + " ELSE excluded." + name
            + " END, ";
    }
    for (const char *column : serverColumns) {
        const QByteArray name(column);
        sql += name + " = CASE WHEN excluded." + name + " IS NOT NULL AND " + newer + " THEN excluded." + name
            + " ELSE outgoing_messages." + name + " END, ";
    }
    sql += "updated_at = MAX(outgoing_messages.updated_at, excluded.updated_at)";
    return sql;
}

std::optional<QDateTime> optionalTime(const EmailStore::Row &row, const char *column)
{
    const std::optional<double> seconds = row.value(QLatin1String(column)).realValue();
    return seconds ? std::optional<QDateTime>(Json::fromSecondsSince1970(*seconds)) : std::nullopt;
}

using TaskRowValues::optionalSeconds;

QByteArray placeholders(qsizetype count)
{
    QByteArray list;
    for (qsizetype i = 0; i < count; ++i)
        list += i == 0 ? "?" : ", ?";
    return list;
}

const QByteArray listingOrder = " ORDER BY updated_at DESC, created_at DESC, operation_id ASC";

} // namespace

EmailStore::Parameters EmailStore::outgoingValues(const OutgoingMessage &message)
{
    return {
        message.operationId,
        toRaw(message.messageKind == OutgoingMessageKind::newMessage ? OutgoingMessageKind::newMessage
                                                                     : OutgoingMessageKind::reply),
        message.referenceItemId,
        message.referenceChangeKey,
        message.subject,
        message.recipientSummary,
        message.toRecipients,
        message.ccRecipients,
        message.bccRecipients,
        message.body,
        qint64(message.replyAll ? 1 : 0),
        toRaw(message.status),
        SQLValue(message.serverDraftId),
        SQLValue(message.serverDraftChangeKey),
        SQLValue(message.sentItemId),
        SQLValue(message.lastError),
        Json::secondsSince1970(message.createdAt),
        Json::secondsSince1970(message.updatedAt),
        SQLValue(optionalSeconds(message.sentAt)),
        SQLValue(message.serverDraftBody),
        qint64(message.replyRecipientsEdited ? 1 : 0),
    };
}

OutgoingMessage EmailStore::outgoingMessageFromRow(const Row &row)
{
    OutgoingMessage message;
    message.operationId = text(row, "operation_id");
    message.messageKind = text(row, "message_kind") == QLatin1String("newMessage") ? OutgoingMessageKind::newMessage
                                                                                    : OutgoingMessageKind::reply;
    message.referenceItemId = text(row, "reference_item_id");
    message.referenceChangeKey = text(row, "reference_change_key");
    message.subject = text(row, "subject");
    message.recipientSummary = text(row, "recipient_summary");
    message.toRecipients = text(row, "to_recipients");
    message.ccRecipients = text(row, "cc_recipients");
    message.bccRecipients = text(row, "bcc_recipients");
    message.body = text(row, "body");
    message.replyAll = flag(row, "reply_all");
    message.status = fromRaw<OutgoingStatus>(text(row, "status")).value_or(OutgoingStatus::draft);
    message.serverDraftId = optionalText(row, "server_draft_id");
    message.serverDraftChangeKey = optionalText(row, "server_draft_change_key");
    message.sentItemId = optionalText(row, "sent_item_id");
    message.lastError = optionalText(row, "last_error");
    message.createdAt = optionalTime(row, "created_at").value_or(Json::fromSecondsSince1970(0));
    message.updatedAt = optionalTime(row, "updated_at").value_or(Json::fromSecondsSince1970(0));
    message.sentAt = optionalTime(row, "sent_at");
    message.serverDraftBody = optionalText(row, "server_draft_body");
    message.replyRecipientsEdited = flag(row, "reply_recipients_edited");
    return message;
}

std::optional<OutgoingMessage> EmailStore::readOutgoingRow(const QString &operationId)
{
    const Rows rows = query("SELECT * FROM outgoing_messages WHERE operation_id = ? LIMIT 1", {operationId});
    if (rows.isEmpty())
        return std::nullopt;
    return outgoingMessageFromRow(rows.first());
}

void EmailStore::upsertOutgoingRow(const OutgoingMessage &message)
{
    if (message.operationId.isEmpty())
        throw StoreError::sqlite(QStringLiteral("outgoing operation id cannot be empty"));
    OutgoingMessage record = message;
    if (record.messageKind != OutgoingMessageKind::newMessage) {
        // A reply names the answered message as it is stored now.
        const CanonicalEmailIdentity identity = canonicalEmailIdentityForMutation(record.referenceItemId);
        record.referenceItemId = identity.itemId;
        record.referenceChangeKey = identity.changeKey;
    }
    static const QByteArray sql = upsertStatement();
    run(sql, outgoingValues(record));
}

void EmailStore::saveOutgoingMessage(const OutgoingMessage &message)
{
    std::lock_guard lock(m_mutex);
    upsertOutgoingRow(message);
}

void EmailStore::saveEditableOutgoingMessage(const OutgoingMessage &message)
{
    std::lock_guard lock(m_mutex);
    // The check and the write share one immediate transaction, so a claim by
    // another connection cannot slip in between.
    inTransaction([&] {
        const std::optional<OutgoingMessage> stored = readOutgoingRow(message.operationId);
        if (!stored)
            throw OutgoingMailError(OutgoingMailError::Kind::missingDraft);
        switch (stored->status) {
        case OutgoingStatus::queued:
        case OutgoingStatus::sending:
            throw OutgoingMailError(OutgoingMailError::Kind::sendAlreadyInProgress);
        case OutgoingStatus::deliveryUnknown:
            throw OutgoingMailError(OutgoingMailError::Kind::deliveryMustBeChecked);
        case OutgoingStatus::sent:
            throw OutgoingMailError(OutgoingMailError::Kind::alreadySent);
        case OutgoingStatus::draft:
        case OutgoingStatus::savedDraft:
        case OutgoingStatus::failed:
            break;
        }
        OutgoingMessage record = message;
        record.createdAt = stored->createdAt;
        record.serverDraftId = stored->serverDraftId;
        record.serverDraftChangeKey = stored->serverDraftChangeKey;
        record.sentItemId = stored->sentItemId;
        record.serverDraftBody = stored->serverDraftBody;
        record.updatedAt = m_clock->now();
        upsertOutgoingRow(record);
    });
}

std::optional<OutgoingMessage> EmailStore::outgoingMessage(const QString &operationId)
{
    std::lock_guard lock(m_mutex);
    return readOutgoingRow(operationId);
}

std::optional<OutgoingMessage> EmailStore::outgoingMessageForComposer(const QString &operationId)
{
    std::lock_guard lock(m_mutex);
    const std::optional<OutgoingMessage> stored = readOutgoingRow(operationId);
    if (!stored || stored->status != OutgoingStatus::savedDraft || !stored->serverDraftId || stored->serverDraftBody)
        return stored;
    // A draft saved on the server before its body was recorded: the body
    // then is what the server holds.
    run("UPDATE outgoing_messages SET server_draft_body = body WHERE operation_id = ? AND status = 'savedDraft' "
        "AND server_draft_id IS NOT NULL AND server_draft_body IS NULL",
        {operationId});
    return readOutgoingRow(operationId);
}

QList<OutgoingMessage> EmailStore::outgoingMessages(const std::optional<QList<OutgoingStatus>> &statuses,
                                                    const std::optional<QString> &referenceItemId,
                                                    std::optional<int> limit)
{
    std::lock_guard lock(m_mutex);
    if ((statuses && statuses->isEmpty()) || (limit && *limit < 1))
        return {};
    QList<QByteArray> conditions;
    Parameters parameters;
    if (statuses) {
        conditions.append("status IN (" + placeholders(statuses->size()) + ")");
        for (const OutgoingStatus status : *statuses)
            parameters.append(toRaw(status));
    }
    if (referenceItemId) {
        conditions.append("reference_item_id = ?");
        parameters.append(currentEmailId(*referenceItemId).value_or(*referenceItemId));
    }
    QByteArray sql = "SELECT * FROM outgoing_messages";
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    sql += listingOrder;
    if (limit) {
        sql += " LIMIT ?";
        parameters.append(qint64(*limit));
    }
    QList<OutgoingMessage> messages;
    for (const Row &row : query(sql, parameters))
        messages.append(outgoingMessageFromRow(row));
    return messages;
}

std::optional<OutgoingMessage> EmailStore::latestOutgoingDraft(const QString &referenceItemId)
{
    std::lock_guard lock(m_mutex);
    const QString reference = currentEmailId(referenceItemId).value_or(referenceItemId);
    const Rows rows = query("SELECT * FROM outgoing_messages WHERE reference_item_id = ? AND status != 'sent'"
                                + listingOrder + " LIMIT 1",
                            {reference});
    if (rows.isEmpty())
        return std::nullopt;
    return outgoingMessageFromRow(rows.first());
}

bool EmailStore::setOutgoingStatus(const QString &operationId, OutgoingStatus status, const OutgoingStatusChange &change)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    return inTransaction([&] {
        if (query("SELECT 1 FROM outgoing_messages WHERE operation_id = ? LIMIT 1", {operationId}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("outgoing operation not found"));
        // The "sent is final" test sits in the WHERE clause, so it holds
        // against every other connection writing the row.
        run("UPDATE outgoing_messages SET status = ?1, "
            "server_draft_id = COALESCE(?2, server_draft_id), "
            "server_draft_change_key = COALESCE(?3, server_draft_change_key), "
            "sent_item_id = COALESCE(?4, sent_item_id), "
            "last_error = ?5, "
            "sent_at = CASE WHEN ?6 IS NOT NULL THEN ?6 WHEN ?1 = 'sent' AND sent_at IS NULL THEN ?7 "
            "ELSE sent_at END, "
            "server_draft_body = COALESCE(?8, server_draft_body), "
            "updated_at = ?7 "
            "WHERE operation_id = ?9 AND (status != 'sent' OR ?1 = 'sent')",
            {toRaw(status), SQLValue(change.serverDraftId), SQLValue(change.serverDraftChangeKey),
             SQLValue(change.sentItemId), SQLValue(change.lastError), SQLValue(optionalSeconds(change.sentAt)), now,
             SQLValue(change.serverDraftBody), operationId});
        return sqlite3_changes(m_db.get()) == 1;
    });
}

OutgoingMessage EmailStore::claimOutgoingMessage(const QString &operationId)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    return inTransaction([&] {
        // Compare-and-set: only an editable row becomes queued, and the
        // immediate transaction keeps a second claimant waiting until this
        // one has committed, after which it sees "queued".
        run("UPDATE outgoing_messages SET status = 'queued', last_error = NULL, updated_at = ? "
            "WHERE operation_id = ? AND status IN ('draft', 'savedDraft', 'failed')",
            {now, operationId});
        const bool claimed = sqlite3_changes(m_db.get()) == 1;
        const std::optional<OutgoingMessage> row = readOutgoingRow(operationId);
        if (!row)
            throw OutgoingMailError(OutgoingMailError::Kind::missingDraft);
        if (claimed)
            return *row;
        switch (row->status) {
        case OutgoingStatus::sent:
            return *row; // nothing left to send
        case OutgoingStatus::deliveryUnknown:
            throw OutgoingMailError(OutgoingMailError::Kind::deliveryMustBeChecked);
        default:
            throw OutgoingMailError(OutgoingMailError::Kind::sendAlreadyInProgress);
        }
    });
}

void EmailStore::requireOutgoingStatus(const QString &operationId, OutgoingStatus status)
{
    std::lock_guard lock(m_mutex);
    const std::optional<OutgoingMessage> row = readOutgoingRow(operationId);
    if (!row)
        throw OutgoingMailError(OutgoingMailError::Kind::missingDraft);
    if (row->status == OutgoingStatus::sent)
        throw OutgoingMailError(OutgoingMailError::Kind::alreadySent);
    if (row->status != status)
        throw OutgoingMailError(OutgoingMailError::Kind::sendAlreadyInProgress);
}

void EmailStore::invalidateOutgoingDraftVersion(const QString &operationId)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE outgoing_messages SET server_draft_change_key = NULL WHERE operation_id = ? AND status != 'sent'",
        {operationId});
}

void EmailStore::deleteOutgoingMessage(const QString &operationId)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM outgoing_messages WHERE operation_id = ?", {operationId});
}

EmailStore::InterruptedOutgoingCounts EmailStore::recoverInterruptedOutgoingMessages()
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    return inTransaction([&] {
        const auto count = [&](const char *status) {
            return query("SELECT COUNT(*) AS n FROM outgoing_messages WHERE status = ?", {status})
                .first()
                .value(QStringLiteral("n"))
                .intValue()
                .value_or(0);
        };
        InterruptedOutgoingCounts counts;
        counts.deliveryUnknown = count("sending");
        counts.failed = count("queued");
        // A send under way may have reached the server: it must be checked
        // before anything could send it twice.
        run("UPDATE outgoing_messages SET status = 'deliveryUnknown', last_error = ?, updated_at = ? "
            "WHERE status = 'sending'",
            {QStringLiteral("Quorvex stopped while Exchange was sending this message. Delivery could not be "
                            "confirmed; check Sent Items before retrying."),
             now});
        run("UPDATE outgoing_messages SET status = 'failed', last_error = ?, updated_at = ? WHERE status = 'queued'",
            {QStringLiteral("Quorvex stopped before this queued message was sent."), now});
        return counts;
    });
}

void EmailStore::reconcileOutgoingSentItem(const QString &operationId, const QString &sentItemId,
                                           const std::optional<QDateTime> &sentAt)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    run("UPDATE outgoing_messages SET status = 'sent', sent_item_id = ?, last_error = NULL, updated_at = ?, "
        "sent_at = ? WHERE operation_id = ?",
        {sentItemId, Json::secondsSince1970(now), Json::secondsSince1970(sentAt.value_or(now)), operationId});
}
