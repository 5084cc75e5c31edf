// Tag storage: the user's decisions, rule tags, renaming and the tag-driven
// readers. The precedence between writers lives in how each one treats an
// existing row: user writes overwrite its source, rule and model writes only
// ever insert.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString messageGone = QStringLiteral("the message no longer exists");

const QByteArray setUserDecision =
    "INSERT INTO email_tags (email_id, tag, source, created_at) VALUES (?, ?, ?, ?) "
    "ON CONFLICT(email_id, tag) DO UPDATE SET source = excluded.source, created_at = excluded.created_at";

// Messages with a live row for the tag, compared without regard to case.
//
// Case-insensitive comparisons in this file put the collation on the column
// ("tag COLLATE NOCASE = ?"): SQLite 3.40 answers an OR of
// "tag = ? COLLATE NOCASE" terms through the case-sensitive primary key and
// misses differently spelled rows.
const QByteArray hasLiveTag =
    "EXISTS (SELECT 1 FROM email_tags WHERE email_tags.email_id = emails.item_id "
    "AND email_tags.tag COLLATE NOCASE = ? AND email_tags.source IS NOT 'removed')";

int decisionRank(const EmailStore::Row &row)
{
    const QString source = RowCells::text(row, "source");
    if (source == QLatin1String("removed"))
        return 4;
    if (source == QLatin1String("user"))
        return 3;
    if (source == QLatin1String("rule"))
        return 2;
    return 1;
}

} // namespace

void EmailStore::applyUserTagCorrections(const QList<UserTagCorrectionBatch> &batches)
{
    std::lock_guard lock(m_mutex);
    QList<UserTagCorrectionBatch> pending;
    for (const UserTagCorrectionBatch &batch : batches) {
        if (!batch.corrections.isEmpty())
            pending.append(batch);
    }
    if (pending.isEmpty())
        return;

    inTransaction([&] {
        // Every message is resolved before anything is written: one vanished
        // message stores nothing of the call.
        QHash<QString, QString> resolved;
        for (const UserTagCorrectionBatch &batch : std::as_const(pending)) {
            if (resolved.contains(batch.emailId))
                continue;
            const std::optional<QString> current = currentEmailId(batch.emailId);
            if (!current)
                throw StoreError::sqlite(messageGone);
            resolved.insert(batch.emailId, *current);
        }

        const double now = Json::secondsSince1970(m_clock->now());
        for (const UserTagCorrectionBatch &batch : std::as_const(pending)) {
            const QString emailId = resolved.value(batch.emailId);
            for (const UserTagCorrection &correction : batch.corrections) {
                const bool confirmed = correction.feedbackEvent == TagFeedbackEvent::confirmed;
                if (correction.assignment == UserTagAssignment::add
                    || (correction.assignment == UserTagAssignment::unchanged && confirmed)) {
                    run(setUserDecision, {emailId, correction.tag, QStringLiteral("user"), now});
                } else if (correction.assignment == UserTagAssignment::remove) {
                    run(setUserDecision, {emailId, correction.tag, QStringLiteral("removed"), now});
                }
                if (correction.feedbackEvent) {
                    run("INSERT INTO tag_feedback (email_id, from_email, tag, event, ai_suggestion, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        {emailId, batch.fromEmail.toLower(), correction.tag, toRaw(*correction.feedbackEvent),
                         correction.aiSuggestion, now});
                }
            }
        }
    });
}

void EmailStore::addRuleTag(const QString &emailId, const QString &tag)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO email_tags (email_id, tag, source, created_at) VALUES (?, ?, 'rule', ?) "
        "ON CONFLICT(email_id, tag) DO NOTHING",
        {emailId, tag, Json::secondsSince1970(m_clock->now())});
}

void EmailStore::clearRuleTags(const QString &tag)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM email_tags WHERE tag = ? AND source = 'rule'", {tag});
}

QList<Email> EmailStore::emailsTagged(const QString &tag, int limit)
{
    std::lock_guard lock(m_mutex);
    static const QByteArray sql = "SELECT * FROM emails WHERE " + hasLiveTag + " AND "
        + MailConditions::senderNotBlocked + " ORDER BY date_received DESC LIMIT ?";
    QList<Email> found;
    for (const Row &row : query(sql, {tag, limit}))
        found.append(email(row));
    return withTags(std::move(found));
}

EmailStore::TaggedCounts EmailStore::taggedCounts(const QString &tag)
{
    std::lock_guard lock(m_mutex);
    static const QByteArray sql =
        "SELECT COUNT(*) AS total, SUM(CASE WHEN is_read = 0 THEN 1 ELSE 0 END) AS unread FROM emails WHERE "
        + hasLiveTag + " AND " + MailConditions::senderNotBlocked;
    const Rows rows = query(sql, {tag});
    if (rows.isEmpty())
        return {};
    return {RowCells::integer(rows.first(), "total"), RowCells::integer(rows.first(), "unread")};
}

EmailStore::TagCounts EmailStore::tagCounts(const std::optional<QDateTime> &receivedSince,
                                            const std::optional<QString> &folderKey)
{
    std::lock_guard lock(m_mutex);
    QByteArray conditions = MailConditions::senderNotBlocked;
    Parameters parameters;
    if (receivedSince) {
        conditions += " AND emails.date_received >= ?";
        parameters.append(Json::secondsSince1970(*receivedSince));
    }
    if (folderKey) {
        conditions += " AND COALESCE(emails.folder, 'inbox') = ?";
        parameters.append(*folderKey);
    }

    TagCounts counts;
    const Rows perTag = query("SELECT email_tags.tag AS tag, COUNT(*) AS n FROM email_tags "
                              "JOIN emails ON emails.item_id = email_tags.email_id "
                              "WHERE email_tags.source IS NOT 'removed' AND "
                                  + conditions + " GROUP BY email_tags.tag",
                              parameters);
    for (const Row &row : perTag) {
        if (const std::optional<QString> tag = RowCells::optionalText(row, "tag"))
            counts.byTag.insert(*tag, RowCells::integer(row, "n"));
    }
    const Rows untagged = query("SELECT COUNT(*) AS n FROM emails WHERE " + conditions
                                    + " AND NOT EXISTS (SELECT 1 FROM email_tags WHERE email_tags.email_id = "
                                      "emails.item_id AND email_tags.source IS NOT 'removed')",
                                parameters);
    counts.untagged = untagged.isEmpty() ? 0 : RowCells::integer(untagged.first(), "n");
    return counts;
}

QList<EmailStore::EmailHeader> EmailStore::allEmailHeaders()
{
    std::lock_guard lock(m_mutex);
    QList<EmailHeader> headers;
    for (const Row &row : query("SELECT item_id, from_email, from_name, subject FROM emails")) {
        const std::optional<QString> id = RowCells::optionalText(row, "item_id");
        if (!id)
            continue;
        headers.append({*id, RowCells::text(row, "from_email"), RowCells::text(row, "from_name"),
                        RowCells::text(row, "subject")});
    }
    return headers;
}

QHash<QString, QString> EmailStore::aiTagSnapshots(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> current = currentEmailId(emailId);
    if (!current)
        throw StoreError::sqlite(messageGone);
    QHash<QString, QString> snapshots;
    const Rows rows = query("SELECT tag, confidence, strength, reason FROM email_tags "
                            "WHERE email_id = ? AND source = 'ai' ORDER BY rowid",
                            {*current});
    for (const Row &row : rows) {
        const std::optional<QString> tag = RowCells::optionalText(row, "tag");
        if (!tag)
            continue;
        const QJsonObject snapshot{
            {QStringLiteral("tag"), *tag},
            {QStringLiteral("confidence"), RowCells::real(row, "confidence").value_or(0)},
            {QStringLiteral("strength"), RowCells::text(row, "strength")},
            {QStringLiteral("reason"), RowCells::text(row, "reason")},
        };
        snapshots.insert(tag->toLower(), QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)));
    }
    return snapshots;
}

void EmailStore::renameTag(const QString &from, const QString &to)
{
    std::lock_guard lock(m_mutex);
    const QString oldName = from.trimmed();
    const QString newName = to.trimmed();
    if (oldName.isEmpty() || newName.isEmpty() || oldName == newName)
        return;

    inTransaction([&] {
        const double now = Json::secondsSince1970(m_clock->now());
        const Rows messages = query("SELECT DISTINCT email_id FROM email_tags WHERE tag COLLATE NOCASE = ?", {oldName});
        for (const Row &message : messages) {
            const std::optional<QString> emailId = RowCells::optionalText(message, "email_id");
            if (!emailId)
                continue;
            const Rows rows = query("SELECT tag, source, confidence, strength, reason, created_at FROM email_tags "
                                    "WHERE email_id = ? AND tag COLLATE NOCASE IN (?, ?) "
                                    "ORDER BY rowid",
                                    {*emailId, oldName, newName});
            if (rows.isEmpty())
                continue;
            // The strongest decision survives; among equals the row already
            // spelled as the new name, else the first.
            const Row *picked = &rows.first();
            for (const Row &row : rows) {
                const int rank = decisionRank(row);
                const int pickedRank = decisionRank(*picked);
                if (rank > pickedRank
                    || (rank == pickedRank && RowCells::text(row, "tag") == newName
                        && RowCells::text(*picked, "tag") != newName))
                    picked = &row;
            }
            const Row chosen = *picked;
            run("DELETE FROM email_tags WHERE email_id = ? AND tag COLLATE NOCASE IN (?, ?)",
                {*emailId, oldName, newName});
            const SQLValue createdAt = RowCells::cell(chosen, "created_at");
            run("INSERT INTO email_tags (email_id, tag, source, confidence, strength, reason, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {*emailId, newName, RowCells::optionalText(chosen, "source").value_or(QStringLiteral("ai")),
                 RowCells::cell(chosen, "confidence"), RowCells::cell(chosen, "strength"),
                 RowCells::cell(chosen, "reason"), createdAt.isNull() ? SQLValue(now) : createdAt});
        }
        run("UPDATE tag_feedback SET tag = ? WHERE tag COLLATE NOCASE = ?", {newName, oldName});
    });
}
