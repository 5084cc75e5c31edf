// The numbers of badges, status line, analysis progress, weekly recap and
// people filters, each one aggregate statement. The views compare these
// numbers with each other ("pending" against "eligible"), so every condition
// here is deliberate.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/TaskRowValues.h"

namespace {

// Mail from blocked senders is hidden, not deleted.
QByteArray notBlocked()
{
    return MailConditions::senderNotBlocked;
}

// Thresholds from which a score counts when no explicit label exists.
constexpr double actionScoreThreshold = 0.7;
constexpr double spamScoreThreshold = 0.8;

using TaskRowValues::seconds;

// A missing row, column or NULL sum reads as 0; a real by its whole part.
qint64 figure(const EmailStore::Rows &rows, const char *column)
{
    if (rows.isEmpty())
        return 0;
    return rows.first().value(QLatin1String(column)).intValue().value_or(0);
}

// A sender address of a current lab member: entered, not left before now.
const char teamSenderCondition[] =
    "EXISTS (SELECT 1 FROM person_addresses pa JOIN people p ON p.id = pa.person_id "
    "WHERE pa.address = unicode_lower(emails.from_email) AND p.entered_at IS NOT NULL "
    "AND (p.left_at IS NULL OR p.left_at > ?))";

// `folder`, NULL counting as the inbox, equals the bound key.
const char folderCondition[] = "COALESCE(folder, 'inbox') = ?";

} // namespace

EmailStore::MailCounts EmailStore::counts(const std::optional<QDateTime> &receivedSince)
{
    std::lock_guard lock(m_mutex);
        const QByteArray statusSums =
        "SUM(CASE WHEN is_outgoing = 0 AND " + notBlocked() + " AND ai_status = 'pending' THEN 1 ELSE 0 END) AS pending, "
        "SUM(CASE WHEN is_outgoing = 0 AND " + notBlocked() + " AND ai_status = 'failed' THEN 1 ELSE 0 END) AS failed";
    Rows rows;
    if (receivedSince) {
        rows = query("SELECT COUNT(*) AS total, " + statusSums
                         + " FROM emails WHERE is_outgoing = 0 AND date_received >= ?",
                     {seconds(*receivedSince)});
    } else {
        rows = query("SELECT COUNT(*) AS total, " + statusSums + " FROM emails");
    }
    return {figure(rows, "total"), figure(rows, "pending"), figure(rows, "failed")};
}

EmailStore::MailboxScopeCounts EmailStore::mailboxScopeCounts(const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    const QByteArray eligible = "(" + notBlocked() + " AND is_outgoing = 0 AND date_received >= ?)";
    const double since = seconds(receivedSince);
    const Rows rows = query("SELECT COUNT(*) AS stored, "
                            "SUM(CASE WHEN " + notBlocked() + " THEN 1 ELSE 0 END) AS visible, "
                            "SUM(CASE WHEN " + eligible + " THEN 1 ELSE 0 END) AS eligible, "
                            "SUM(CASE WHEN " + eligible + " AND ai_status = 'processed' THEN 1 ELSE 0 END) AS processed, "
                            "SUM(CASE WHEN " + eligible + " AND ai_status = 'pending' THEN 1 ELSE 0 END) AS pending, "
                            "SUM(CASE WHEN " + eligible + " AND ai_status = 'failed' THEN 1 ELSE 0 END) AS failed "
                            "FROM emails",
                            {since, since, since, since});
    return {figure(rows, "stored"),    figure(rows, "visible"), figure(rows, "eligible"),
            figure(rows, "processed"), figure(rows, "pending"), figure(rows, "failed")};
}

EmailStore::AIProgressCounts EmailStore::aiProgress(const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT COUNT(*) AS eligible, "
                            "SUM(CASE WHEN ai_status = 'processed' THEN 1 ELSE 0 END) AS processed, "
                            "SUM(CASE WHEN ai_status = 'pending' THEN 1 ELSE 0 END) AS pending, "
                            "SUM(CASE WHEN ai_status = 'failed' THEN 1 ELSE 0 END) AS failed "
                            "FROM emails WHERE date_received >= ? AND is_outgoing = 0 AND "
                                + notBlocked(),
                            {seconds(receivedSince)});
    return {figure(rows, "eligible"), figure(rows, "processed"), figure(rows, "pending"), figure(rows, "failed")};
}

WeeklyRecapStats EmailStore::weeklyRecapStats(const QDateTime &from, const QDateTime &to)
{
    std::lock_guard lock(m_mutex);
    // The first rule that applies decides: an explicit label beats a score.
    const Rows mail = query(
        "SELECT COUNT(*) AS received, "
        "SUM(CASE WHEN ai_status = 'processed' THEN 1 ELSE 0 END) AS processed, "
        "SUM(CASE WHEN action_label = 'action_required' THEN 1 "
        "WHEN action_label = 'no_action' THEN 0 "
        "WHEN COALESCE(action_score, 0) >= ? THEN 1 "
        "WHEN todo_detection = 'todo' THEN 1 "
        "WHEN EXISTS (SELECT 1 FROM email_tags et WHERE et.email_id = emails.item_id "
        "AND et.source != 'removed' AND et.tag = 'Action Required' COLLATE NOCASE) THEN 1 "
        "ELSE 0 END) AS action_items, "
        "SUM(CASE WHEN spam_label = 'spam' THEN 1 "
        "WHEN spam_label = 'ham' THEN 0 "
        "WHEN COALESCE(spam_score, 0) >= ? THEN 1 "
        "ELSE 0 END) AS spam_filtered "
        "FROM emails WHERE is_outgoing = 0 AND date_received >= ? AND date_received < ?",
        {actionScoreThreshold, spamScoreThreshold, seconds(from), seconds(to)});
    // A task of a stored message from a blocked sender is hidden like its mail.
    const Rows tasks = query("SELECT COUNT(*) AS completed FROM todos WHERE status = 'completed' "
                             "AND COALESCE(completed_at, 0) >= ? AND COALESCE(completed_at, 0) < ? "
                             "AND NOT EXISTS (SELECT 1 FROM emails WHERE emails.item_id = todos.email_id AND NOT ("
                                 + notBlocked() + "))",
                             {seconds(from), seconds(to)});
    WeeklyRecapStats stats;
    stats.start = from;
    stats.end = to;
    stats.received = int(figure(mail, "received"));
    stats.processed = int(figure(mail, "processed"));
    stats.actionItems = int(figure(mail, "action_items"));
    stats.spamFiltered = int(figure(mail, "spam_filtered"));
    stats.tasksCompleted = int(figure(tasks, "completed"));
    return stats;
}

qint64 EmailStore::teamMailCount(const std::optional<QString> &folderKey)
{
    std::lock_guard lock(m_mutex);
    QByteArray sql = "SELECT COUNT(*) AS n FROM emails WHERE " + notBlocked() + " AND "
                     + teamSenderCondition;
    Parameters params{seconds(m_clock->now())};
    if (folderKey) {
        sql += QByteArray(" AND ") + folderCondition;
        params.append(*folderKey);
    }
    return figure(query(sql, params), "n");
}

QHash<QString, qint64> EmailStore::personGroupMailCounts(const std::optional<QString> &folderKey)
{
    std::lock_guard lock(m_mutex);
    // An address has one owner and a person one membership per group, so the
    // join counts each message at most once per group.
    QByteArray sql = "SELECT pgm.group_id AS group_id, COUNT(*) AS n FROM emails "
                     "JOIN person_addresses pa ON pa.address = unicode_lower(emails.from_email) "
                     "JOIN person_group_members pgm ON pgm.person_id = pa.person_id WHERE "
                     + notBlocked();
    Parameters params;
    if (folderKey) {
        sql += QByteArray(" AND ") + folderCondition;
        params.append(*folderKey);
    }
    sql += " GROUP BY pgm.group_id";
    QHash<QString, qint64> counts;
    for (const Row &row : query(sql, params)) {
        if (const std::optional<QString> group = row.value(QStringLiteral("group_id")).textValue())
            counts.insert(*group, row.value(QStringLiteral("n")).intValue().value_or(0));
    }
    return counts;
}
