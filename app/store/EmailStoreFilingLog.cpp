// The mail filing log: every automatic move of a message to a folder is
// reserved before the server move, settled after it, and can be undone once.
#include "store/EmailStore.h"
#include "store/RowCells.h"

#include "domain/JsonDecoding.h"

#include <QSet>

namespace {

const QString inboxKey = QStringLiteral("inbox");

QString folderKeyOf(const EmailStore::Row &row, const char *column = "folder")
{
    // A message without a folder lies in the inbox.
    return row.value(QLatin1String(column)).textValue().value_or(inboxKey);
}

} // namespace

QList<qint64> EmailStore::reserveMailFilings(const QList<NewMailFiling> &filings)
{
    std::lock_guard lock(m_mutex);
    if (filings.isEmpty())
        return {};
    // Without a Message-ID the message could not be found again to settle or
    // undo the move.
    for (const NewMailFiling &filing : filings) {
        if (filing.internetMessageId.trimmed().isEmpty())
            throw StoreError::sqlite(
                QStringLiteral("mail without a stable Internet Message-ID cannot be filed automatically"));
    }
    const double now = Json::secondsSince1970(m_clock->now());
    return inTransaction([&] {
        QList<qint64> ids;
        for (const NewMailFiling &filing : filings) {
            const Rows copies =
                query("SELECT folder FROM emails WHERE internet_message_id = ? LIMIT 2", {filing.internetMessageId});
            if (copies.size() != 1 || folderKeyOf(copies.first()) != filing.fromFolder)
                throw StoreError::sqlite(QStringLiteral(
                    "the message identity is missing, duplicated, or no longer in its source folder"));
            const Rows open = query("SELECT 1 FROM mail_filing_log WHERE internet_message_id = ? "
                                    "AND (state != 'confirmed' OR undone_at IS NOT NULL) LIMIT 1",
                                    {filing.internetMessageId});
            if (!open.isEmpty())
                throw StoreError::sqlite(QStringLiteral("the message already has an unsettled or undone filing"));
            run("INSERT INTO mail_filing_log (internet_message_id, subject, from_display, tag, from_folder, "
                "to_folder, moved_at, state) VALUES (?, ?, ?, ?, ?, ?, ?, 'pending')",
                {filing.internetMessageId, filing.subject, filing.fromDisplay, filing.tag, filing.fromFolder,
                 filing.toFolder, now});
            ids.append(sqlite3_last_insert_rowid(m_db.get()));
        }
        return ids;
    });
}

void EmailStore::settleMailFilingReservations(const QList<qint64> &confirmed, const QList<qint64> &cancelled)
{
    std::lock_guard lock(m_mutex);
    const QList<qint64> all = confirmed + cancelled;
    if (QSet<qint64>(all.cbegin(), all.cend()).size() != all.size())
        throw StoreError::sqlite(QStringLiteral("a filing reservation was settled more than once"));
    const double now = Json::secondsSince1970(m_clock->now());
    const auto requireOneChange = [&] {
        if (sqlite3_changes(m_db.get()) != 1)
            throw StoreError::sqlite(QStringLiteral("a filing reservation is no longer pending"));
    };
    inTransaction([&] {
        for (const qint64 id : confirmed) {
            run("UPDATE mail_filing_log SET state = 'confirmed', moved_at = ? WHERE id = ? AND state = 'pending'",
                {now, id});
            requireOneChange();
        }
        for (const qint64 id : cancelled) {
            run("DELETE FROM mail_filing_log WHERE id = ? AND state = 'pending'", {id});
            requireOneChange();
        }
    });
}

QList<MailFilingEntry> EmailStore::recentMailFilings(int limit)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT id, internet_message_id, subject, from_display, tag, from_folder, to_folder, "
                            "moved_at, undone_at FROM mail_filing_log WHERE state = 'confirmed' "
                            "ORDER BY moved_at DESC, id DESC LIMIT ?",
                            {qint64(limit)});
    QList<MailFilingEntry> entries;
    for (const Row &row : rows) {
        const std::optional<qint64> id = row.value(QStringLiteral("id")).intValue();
        if (!id)
            continue;
        MailFilingEntry entry;
        entry.id = *id;
        entry.internetMessageId = RowCells::text(row, "internet_message_id");
        entry.subject = RowCells::text(row, "subject");
        entry.fromDisplay = RowCells::text(row, "from_display");
        entry.tag = RowCells::text(row, "tag");
        entry.fromFolder = folderKeyOf(row, "from_folder");
        entry.toFolder = RowCells::text(row, "to_folder");
        entry.movedAt = Json::fromSecondsSince1970(row.value(QStringLiteral("moved_at")).realValue().value_or(0));
        if (const std::optional<double> undone = row.value(QStringLiteral("undone_at")).realValue())
            entry.undoneAt = Json::fromSecondsSince1970(*undone);
        entries.append(entry);
    }
    return entries;
}

void EmailStore::beginMailFilingUndo(qint64 id)
{
    std::lock_guard lock(m_mutex);
    // A filing can be undone once: only a confirmed, never undone row moves on.
    run("UPDATE mail_filing_log SET state = 'undo_pending' "
        "WHERE id = ? AND state = 'confirmed' AND undone_at IS NULL",
        {id});
    if (sqlite3_changes(m_db.get()) != 1)
        throw StoreError::sqlite(QStringLiteral("the filing entry is no longer available for undo"));
}

void EmailStore::settleMailFilingUndo(qint64 id, bool movedBack)
{
    std::lock_guard lock(m_mutex);
    if (movedBack)
        run("UPDATE mail_filing_log SET state = 'confirmed', undone_at = ? WHERE id = ? AND state = 'undo_pending'",
            {Json::secondsSince1970(m_clock->now()), id});
    else
        run("UPDATE mail_filing_log SET state = 'confirmed' WHERE id = ? AND state = 'undo_pending'", {id});
    if (sqlite3_changes(m_db.get()) != 1)
        throw StoreError::sqlite(QStringLiteral("the filing undo could not be settled"));
}

bool EmailStore::hasUndoneOrPendingMailFiling(const QString &internetMessageId)
{
    std::lock_guard lock(m_mutex);
    if (internetMessageId.isEmpty())
        return false;
    return !query("SELECT 1 FROM mail_filing_log WHERE internet_message_id = ? "
                  "AND (state != 'confirmed' OR undone_at IS NOT NULL) LIMIT 1",
                  {internetMessageId})
                .isEmpty();
}

void EmailStore::reconcilePendingMailFilings()
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    inTransaction([&] {
        const Rows open = query("SELECT id, internet_message_id, from_folder, to_folder, state FROM mail_filing_log "
                                "WHERE state IN ('pending', 'undo_pending') ORDER BY id");
        for (const Row &row : open) {
            const std::optional<qint64> id = row.value(QStringLiteral("id")).intValue();
            const QString messageId = RowCells::text(row, "internet_message_id");
            const std::optional<QString> state = row.value(QStringLiteral("state")).textValue();
            if (!id || messageId.isEmpty() || !state)
                continue;
            const Rows counts = query(
                "SELECT COALESCE(SUM(COALESCE(folder, 'inbox') = ?), 0) AS in_source, "
                "COALESCE(SUM(COALESCE(folder, 'inbox') = ?), 0) AS in_target "
                "FROM emails WHERE internet_message_id = ?",
                {folderKeyOf(row, "from_folder"), RowCells::text(row, "to_folder"), messageId});
            const qint64 inSource = counts.first().value(QStringLiteral("in_source")).intValue().value_or(-1);
            const qint64 inTarget = counts.first().value(QStringLiteral("in_target")).intValue().value_or(-1);
            const bool onlyInSource = inSource == 1 && inTarget == 0;
            const bool onlyInTarget = inSource == 0 && inTarget == 1;
            if (*state == QLatin1String("pending")) {
                if (onlyInTarget) // the move happened; moved_at keeps the reservation time
                    run("UPDATE mail_filing_log SET state = 'confirmed' WHERE id = ?", {*id});
                else if (onlyInSource) // the move never happened
                    run("DELETE FROM mail_filing_log WHERE id = ?", {*id});
            } else if (*state == QLatin1String("undo_pending")) {
                if (onlyInSource) // the message is back
                    run("UPDATE mail_filing_log SET state = 'confirmed', undone_at = ? WHERE id = ?", {now, *id});
                else if (onlyInTarget) // the undo did not happen
                    run("UPDATE mail_filing_log SET state = 'confirmed' WHERE id = ?", {*id});
            }
        }
    });
}

std::optional<Email> EmailStore::emailCurrentlyIn(const QString &folderKey, const QString &internetMessageId)
{
    std::lock_guard lock(m_mutex);
    if (internetMessageId.isEmpty())
        return std::nullopt;
    const Rows rows = query("SELECT * FROM emails WHERE internet_message_id = ? LIMIT 2", {internetMessageId});
    if (rows.size() != 1 || folderKeyOf(rows.first()) != folderKey)
        return std::nullopt;
    return email(rows.first());
}
