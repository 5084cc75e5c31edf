// The attachment index: storing a message's fetched attachment list against
// the change key it was fetched for, and the backfill queue and coverage
// derived from those checkpoints.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"

#include <QSet>

namespace {

using Row = EmailStore::Row;

// "…; charset=utf-8" and the like do not change what the attachment is.
QString normalizedContentType(const QString &contentType)
{
    const QStringList pieces = contentType.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first().trimmed().toLower();
}

const QByteArray upsertAttachment =
    "INSERT INTO mail_attachments (id, email_id, name, content_type, is_file, size, local_folder_id, indexed_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET email_id = excluded.email_id, name = excluded.name, "
    "content_type = excluded.content_type, is_file = excluded.is_file, size = excluded.size, "
    // A folder the user chose is never replaced by an inherited one.
    "local_folder_id = COALESCE(mail_attachments.local_folder_id, excluded.local_folder_id), "
    "indexed_at = excluded.indexed_at";

// Messages whose attachment list is missing for their present change key.
const QByteArray needsAttachmentList =
    QByteArray("has_attachments = 1 AND ") + MailConditions::senderNotBlocked
    + " AND NOT EXISTS (SELECT 1 FROM mail_attachment_index i "
      "WHERE i.email_id = emails.item_id AND i.change_key = emails.change_key)";

} // namespace

bool EmailStore::reconcileMailAttachments(const QString &emailId, const QList<EWSAttachmentInfo> &attachments,
                                          const std::optional<QString> &expectedChangeKey)
{
    std::lock_guard lock(m_mutex);
    const Rows message = query("SELECT change_key, has_attachments FROM emails WHERE item_id = ?", {emailId});
    if (message.isEmpty())
        return false;
    const std::optional<QString> changeKey = RowCells::optionalText(message.first(), "change_key");
    if (!changeKey)
        return false;
    // The list was fetched for another revision of the message: storing it
    // would mark an outdated list as current.
    if (expectedChangeKey && *expectedChangeKey != *changeKey)
        return false;

    if (RowCells::integer(message.first(), "has_attachments") == 0) {
        run("DELETE FROM mail_attachments WHERE email_id = ?", {emailId});
        run("DELETE FROM mail_attachment_index WHERE email_id = ?", {emailId});
        return true;
    }

    QSet<QString> incomingIds;
    for (const EWSAttachmentInfo &attachment : attachments)
        incomingIds.insert(attachment.id);

    const Rows stored = query("SELECT id, name, content_type, is_file, size, local_folder_id "
                              "FROM mail_attachments WHERE email_id = ?",
                              {emailId});

    // A folder follows an attachment whose server identifier changed only
    // when the match is unambiguous: one stored and one incoming copy.
    QHash<MailAttachmentFingerprint, QList<qsizetype>> storedByFingerprint;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const Row &row = stored[i];
        const MailAttachmentFingerprint fingerprint{RowCells::text(row, "name").trimmed().toLower(),
                                                    normalizedContentType(RowCells::text(row, "content_type")),
                                                    RowCells::flag(row, "is_file"),
                                                    RowCells::cell(row, "size").intValue()};
        storedByFingerprint[fingerprint].append(i);
    }
    QList<MailAttachmentFingerprint> incomingFingerprints;
    QHash<MailAttachmentFingerprint, qsizetype> incomingCounts;
    for (const EWSAttachmentInfo &attachment : attachments) {
        const MailAttachmentFingerprint fingerprint{attachment.name.trimmed().toLower(),
                                                    normalizedContentType(attachment.contentType),
                                                    attachment.isFile, attachment.size};
        incomingFingerprints.append(fingerprint);
        ++incomingCounts[fingerprint];
    }
    QList<std::optional<QString>> inheritedFolders(attachments.size());
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const MailAttachmentFingerprint &fingerprint = incomingFingerprints[i];
        const QList<qsizetype> storedRows = storedByFingerprint.value(fingerprint);
        if (storedRows.size() == 1 && incomingCounts.value(fingerprint) == 1)
            inheritedFolders[i] = RowCells::optionalText(stored[storedRows.first()], "local_folder_id");
    }

    for (const Row &row : stored) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        if (id && !incomingIds.contains(*id))
            run("DELETE FROM mail_attachments WHERE id = ?", {*id});
    }

    const double now = Json::secondsSince1970(m_clock->now());
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const EWSAttachmentInfo &attachment = attachments[i];
        run(upsertAttachment, {attachment.id, emailId, attachment.name, attachment.contentType, attachment.isFile,
                               attachment.size, inheritedFolders[i], now});
    }
    run("INSERT INTO mail_attachment_index (email_id, change_key, indexed_at) VALUES (?, ?, ?) "
        "ON CONFLICT(email_id) DO UPDATE SET change_key = excluded.change_key, indexed_at = excluded.indexed_at",
        {emailId, *changeKey, now});
    return true;
}

QList<EmailStore::MailAttachmentBackfillCandidate> EmailStore::mailAttachmentBackfillCandidates(qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit < 1)
        return {};
    const Rows rows = query("SELECT item_id, change_key FROM emails WHERE " + needsAttachmentList
                                + " ORDER BY date_received DESC LIMIT ?",
                            {limit});
    QList<MailAttachmentBackfillCandidate> candidates;
    for (const Row &row : rows) {
        const std::optional<QString> itemId = RowCells::optionalText(row, "item_id");
        const std::optional<QString> changeKey = RowCells::optionalText(row, "change_key");
        if (itemId && changeKey)
            candidates.append({*itemId, *changeKey});
    }
    return candidates;
}

qint64 EmailStore::remainingMailAttachmentBackfillCount()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT COUNT(*) AS remaining FROM emails WHERE " + needsAttachmentList);
    return rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "remaining");
}

MailAttachmentCoverage EmailStore::mailAttachmentCoverage()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query(QByteArray("SELECT COUNT(*) AS total, SUM(EXISTS (SELECT 1 FROM mail_attachment_index i "
                                       "WHERE i.email_id = emails.item_id AND i.change_key = emails.change_key)) "
                                       "AS indexed FROM emails WHERE has_attachments = 1 AND ")
                            + MailConditions::senderNotBlocked);
    if (rows.isEmpty())
        return {};
    return {RowCells::integer(rows.first(), "indexed"), RowCells::integer(rows.first(), "total")};
}
