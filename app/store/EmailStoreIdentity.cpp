// Message identity: decoding a row of emails, and leading an identifier that
// a cross-folder move replaced to the row that exists now.
#include "store/EmailStore.h"
#include "store/RowCells.h"

#include "domain/JsonDecoding.h"

namespace {

using RowCells::flag;
using RowCells::optionalText;
using RowCells::real;
using RowCells::text;

template<typename Enum>
std::optional<Enum> rawEnum(const EmailStore::Row &row, const char *column)
{
    const std::optional<QString> raw = optionalText(row, column);
    return raw ? fromRaw<Enum>(*raw) : std::nullopt;
}

} // namespace

Email EmailStore::email(const Row &row)
{
    Email email;
    email.id = text(row, "item_id");
    email.changeKey = text(row, "change_key");
    email.conversationId = text(row, "conversation_id");
    email.internetMessageId = text(row, "internet_message_id");
    email.subject = text(row, "subject");
    email.fromName = text(row, "from_name");
    email.fromEmail = text(row, "from_email");
    email.recipients = text(row, "recipients");
    if (const std::optional<double> received = real(row, "date_received"))
        email.dateReceived = Json::fromSecondsSince1970(*received);
    email.isRead = flag(row, "is_read");
    email.hasAttachments = flag(row, "has_attachments");
    email.isOutgoing = flag(row, "is_outgoing");
    email.isFlagged = flag(row, "is_flagged");
    email.body = text(row, "body");
    email.todoDetection = rawEnum<TodoDetection>(row, "todo_detection");
    email.aiStatus = rawEnum<AIStatus>(row, "ai_status").value_or(AIStatus::pending);
    email.aiError = optionalText(row, "ai_error");
    email.spamLabel = rawEnum<SpamLabel>(row, "spam_label");
    email.spamScore = real(row, "spam_score");
    email.actionLabel = rawEnum<ActionLabel>(row, "action_label");
    email.actionScore = real(row, "action_score");
    email.triageStatus = rawEnum<TriageStatus>(row, "triage_status");
    email.quorvexOperationId = text(row, "quorvex_operation_id");
    email.folder = optionalText(row, "folder").value_or(QStringLiteral("inbox"));
    return email;
}

std::optional<QString> EmailStore::currentEmailId(const QString &itemId,
                                                  const std::optional<QString> &internetMessageId)
{
    std::lock_guard lock(m_mutex);
    if (!query("SELECT 1 FROM emails WHERE item_id = ? LIMIT 1", {itemId}).isEmpty())
        return itemId;
    const Rows aliases = query("SELECT a.current_item_id FROM email_identity_aliases a "
                               "JOIN emails e ON e.item_id = a.current_item_id "
                               "WHERE a.obsolete_item_id = ? LIMIT 1",
                               {itemId});
    if (!aliases.isEmpty()) {
        if (const std::optional<QString> current = aliases.first().value(QStringLiteral("current_item_id")).textValue())
            return current;
    }
    if (!internetMessageId || internetMessageId->trimmed().isEmpty())
        return std::nullopt;
    // Two messages with one Message-ID are ambiguous: better none than the wrong one.
    const Rows matches = query("SELECT item_id FROM emails WHERE internet_message_id = ? "
                               "ORDER BY date_received DESC, rowid DESC LIMIT 2",
                               {*internetMessageId});
    if (matches.size() != 1)
        return std::nullopt;
    return matches.first().value(QStringLiteral("item_id")).textValue();
}

EmailStore::CanonicalEmailIdentity EmailStore::canonicalEmailIdentityForMutation(const QString &itemId)
{
    const auto gone = [] { return StoreError::sqlite(QStringLiteral("the message no longer exists")); };
    const std::optional<QString> current = currentEmailId(itemId);
    if (!current)
        throw gone();
    const Rows rows = query("SELECT change_key FROM emails WHERE item_id = ? LIMIT 1", {*current});
    if (rows.isEmpty())
        throw gone();
    return {*current, rows.first().value(QStringLiteral("change_key")).textValue().value_or(QString())};
}
