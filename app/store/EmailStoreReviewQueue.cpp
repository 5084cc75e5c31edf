// The review queue: received mail waiting for the user's triage verdict. It
// is not a table: a mail is in it while its row meets the candidate
// condition and its triage mark says it is due.
#include "store/EmailStore.h"

#include "domain/LocalCalendar.h"
#include "store/MailConditions.h"
#include "store/SqlLists.h"
#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

// A mark of "later" keeps a mail snoozed for the rest of the local day.
const char kDueOnly[] =
    " AND (triage_status IS NULL OR (triage_status = 'later' AND COALESCE(triage_at, 0) < ?))";
const char kDueOrSnoozed[] = " AND (triage_status IS NULL OR triage_status = 'later')";

// The values of the candidate condition, in its placeholder order.
EmailStore::Parameters candidateValues(const QDateTime &receivedSince, double spamThreshold,
                                       const std::optional<QStringList> &folderKeys, const QStringList &excludeTags)
{
    EmailStore::Parameters values{seconds(receivedSince)};
    if (folderKeys) {
        for (const QString &key : *folderKeys)
            values << key;
    }
    values << spamThreshold;
    for (const QString &tag : excludeTags)
        values << tag;
    return values;
}

} // namespace

QByteArray EmailStore::reviewCandidateSQL(qsizetype excludedTagCount, const std::optional<QStringList> &folderKeys)
{
    QByteArray sql = QByteArray("is_outgoing = 0 AND date_received >= ? AND ") + MailConditions::senderNotBlocked;
    if (folderKeys) {
        if (folderKeys->isEmpty()) {
            sql += " AND 0";
        } else {
            QByteArray placeholders;
            for (qsizetype i = 0; i < folderKeys->size(); ++i)
                placeholders += i == 0 ? "?" : ",?";
            sql += " AND COALESCE(folder, 'inbox') IN (" + placeholders + ")";
        }
    }
    // Only untouched unsure suggestions may hang on a mail still in review,
    // and a mail that is another task's follow-up has been dealt with unless
    // it anchors such a suggestion itself.
    sql += QByteArray(" AND NOT EXISTS (SELECT 1 FROM todos t WHERE t.email_id = emails.item_id AND NOT ")
           + TaskConditions::untouchedUnsureSuggestion + ")";
    sql += QByteArray(" AND (NOT EXISTS (SELECT 1 FROM todo_emails te WHERE te.email_id = emails.item_id) "
                      "OR EXISTS (SELECT 1 FROM todos t WHERE t.email_id = emails.item_id AND ")
           + TaskConditions::untouchedUnsureSuggestion + "))";
    sql += " AND (COALESCE(spam_label, '') = 'ham' OR (COALESCE(spam_label, '') != 'spam' "
           "AND COALESCE(spam_score, 0) < ?))";
    for (qsizetype i = 0; i < excludedTagCount; ++i) {
        sql += " AND NOT EXISTS (SELECT 1 FROM email_tags excluded WHERE excluded.email_id = emails.item_id "
               "AND excluded.source != 'removed' AND excluded.tag = ? COLLATE NOCASE)";
    }
    return sql;
}

QList<Email> EmailStore::reviewQueue(const QDateTime &receivedSince, double spamThreshold,
                                     const std::optional<QStringList> &folderKeys, const QStringList &excludeTags,
                                     bool includeSnoozed, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    Parameters values = candidateValues(receivedSince, spamThreshold, folderKeys, excludeTags);
    QByteArray sql = "SELECT * FROM emails WHERE " + reviewCandidateSQL(excludeTags.size(), folderKeys);
    if (includeSnoozed) {
        sql += kDueOrSnoozed;
    } else {
        sql += kDueOnly;
        values << seconds(LocalCalendar::startOfDay(m_clock->now()));
    }
    values << limit;
    QList<Email> mails;
    for (const Row &row : query(sql + " ORDER BY date_received DESC LIMIT ?", values))
        mails.append(email(row));
    return withTags(mails);
}

EmailStore::ReviewQueueCounts EmailStore::reviewQueueCounts(const QDateTime &receivedSince, double spamThreshold,
                                                            const std::optional<QStringList> &folderKeys,
                                                            const QStringList &excludeTags)
{
    std::lock_guard lock(m_mutex);
    const double startOfToday = seconds(LocalCalendar::startOfDay(m_clock->now()));
    const Rows rows = query("SELECT SUM(CASE WHEN triage_status IS NULL OR (triage_status = 'later' "
                            "AND COALESCE(triage_at, 0) < ?) THEN 1 ELSE 0 END) AS due, "
                            "SUM(CASE WHEN triage_status = 'later' AND COALESCE(triage_at, 0) >= ? "
                            "THEN 1 ELSE 0 END) AS snoozed FROM emails WHERE "
                                + reviewCandidateSQL(excludeTags.size(), folderKeys),
                            Parameters{startOfToday, startOfToday}
                                + candidateValues(receivedSince, spamThreshold, folderKeys, excludeTags));
    if (rows.isEmpty())
        return {};
    return {integer(rows.first(), "due").value_or(0), integer(rows.first(), "snoozed").value_or(0)};
}

QHash<QString, qint64> EmailStore::reviewQueueFolderCounts(const QDateTime &receivedSince, double spamThreshold,
                                                           const std::optional<QStringList> &folderKeys,
                                                           const QStringList &excludeTags, bool includeSnoozed)
{
    std::lock_guard lock(m_mutex);
    Parameters values = candidateValues(receivedSince, spamThreshold, folderKeys, excludeTags);
    QByteArray sql = "SELECT COALESCE(folder, 'inbox') AS folder_key, COUNT(*) AS count FROM emails WHERE "
                     + reviewCandidateSQL(excludeTags.size(), folderKeys);
    if (includeSnoozed) {
        sql += kDueOrSnoozed;
    } else {
        sql += kDueOnly;
        values << seconds(LocalCalendar::startOfDay(m_clock->now()));
    }
    QHash<QString, qint64> counts;
    for (const Row &row : query(sql + " GROUP BY folder_key", values)) {
        const std::optional<QString> key = RowCells::optionalText(row, "folder_key");
        const std::optional<qint64> count = integer(row, "count");
        if (key && count)
            counts.insert(*key, *count);
    }
    return counts;
}

QSet<QString> EmailStore::reviewCandidateIDs(const QStringList &among, const QDateTime &receivedSince,
                                             double spamThreshold, const std::optional<QStringList> &folderKeys,
                                             const QStringList &excludeTags)
{
    std::lock_guard lock(m_mutex);
    QSet<QString> result;
    if (among.isEmpty())
        return result;
    const QSet<QString> distinctSet(among.cbegin(), among.cend());
    const QStringList distinct(distinctSet.cbegin(), distinctSet.cend());
    const Parameters values = candidateValues(receivedSince, spamThreshold, folderKeys, excludeTags);
    const QByteArray condition = reviewCandidateSQL(excludeTags.size(), folderKeys);
    for (const QStringList &chunk : SqlLists::chunked(distinct, identifierChunkSize)) {
        const Rows rows = query("SELECT item_id FROM emails WHERE " + condition + " AND item_id IN ("
                                    + SqlLists::placeholders(chunk.size()) + ")",
                                values + Parameters(chunk.cbegin(), chunk.cend()));
        for (const Row &row : rows) {
            if (const std::optional<QString> id = RowCells::optionalText(row, "item_id"))
                result.insert(*id);
        }
    }
    return result;
}

void EmailStore::setTriage(const QString &itemId, const std::optional<TriageStatus> &status)
{
    std::lock_guard lock(m_mutex);
    if (status) {
        run("UPDATE emails SET triage_status = ?, triage_at = ? WHERE item_id = ?",
            {toRaw(*status), seconds(m_clock->now()), itemId});
    } else {
        run("UPDATE emails SET triage_status = NULL, triage_at = NULL WHERE item_id = ?", {itemId});
    }
}

void EmailStore::clearTriageMark(const QString &itemId, TriageStatus ifStatus)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const std::optional<QString> current = currentEmailId(itemId);
        if (!current)
            throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
        run("UPDATE emails SET triage_status = NULL, triage_at = NULL WHERE item_id = ? AND triage_status = ?",
            {*current, toRaw(ifStatus)});
    });
}
