// The Today page's dismissals and the daily brief with its mail figures.
#include "store/EmailStore.h"

#include "store/MailConditions.h"
#include "store/TaskRowValues.h"

#include <QJsonDocument>

#include <limits>

using namespace TaskRowValues;

namespace {

int counter(const EmailStore::Row &row, const char *column)
{
    const qint64 value = integer(row, column).value_or(0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

// A brief whose items do not decode still shows its text.
QList<DailyBriefItem> briefItems(const EmailStore::Row &row)
{
    const std::optional<QString> json = RowCells::optionalText(row, "model_json");
    if (!json)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    try {
        return DailyBriefItem::fromJsonArray(document.array());
    } catch (const DecodingError &) {
        return {};
    }
}

SQLValue secondsOrNull(const QDateTime &time)
{
    return time.isValid() ? SQLValue(seconds(time)) : SQLValue::null();
}

} // namespace

QSet<QString> EmailStore::todayDismissedTodoIDs(const QString &day)
{
    std::lock_guard lock(m_mutex);
    QSet<QString> ids;
    for (const Row &row : query("SELECT todo_id FROM today_dismissed_todos WHERE day = ?", {day})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "todo_id"))
            ids.insert(*id);
    }
    return ids;
}

void EmailStore::setTodayTodoDismissed(const QString &id, const QString &day, bool dismissed)
{
    std::lock_guard lock(m_mutex);
    if (dismissed)
        run("INSERT OR IGNORE INTO today_dismissed_todos (day, todo_id) VALUES (?, ?)", {day, id});
    else
        run("DELETE FROM today_dismissed_todos WHERE day = ? AND todo_id = ?", {day, id});
}

DailyBrief EmailStore::dailyBriefFromRow(const Row &row, const QString &requestedDay)
{
    DailyBrief brief;
    brief.day = RowCells::optionalText(row, "day").value_or(requestedDay);
    brief.text = RowCells::text(row, "text");
    brief.generatedAt = Json::fromSecondsSince1970(number(row, "generated_at"));
    brief.readCount = counter(row, "read_count");
    brief.handledCount = counter(row, "handled_count");
    brief.forYouCount = counter(row, "for_you_count");
    brief.items = briefItems(row);
    brief.isFallback = integer(row, "is_fallback").value_or(0) != 0;
    return brief;
}

std::optional<DailyBrief> EmailStore::dailyBrief(const QString &day)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT * FROM daily_briefs WHERE day = ?", {day});
    if (rows.isEmpty())
        return std::nullopt;
    return dailyBriefFromRow(rows.first(), day);
}

std::optional<DailyBrief> EmailStore::latestDailyBrief(const QString &before)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT * FROM daily_briefs WHERE day < ? ORDER BY day DESC LIMIT 1", {before});
    if (rows.isEmpty())
        return std::nullopt;
    return dailyBriefFromRow(rows.first(), QString());
}

void EmailStore::saveDailyBrief(const DailyBrief &brief)
{
    std::lock_guard lock(m_mutex);
    const QString modelJSON =
        QString::fromUtf8(QJsonDocument(DailyBriefItem::toJsonArray(brief.items)).toJson(QJsonDocument::Compact));
    run("INSERT INTO daily_briefs (day, text, generated_at, read_count, handled_count, for_you_count, model_json, "
        "is_fallback) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(day) DO UPDATE SET text = excluded.text, generated_at = excluded.generated_at, "
        "read_count = excluded.read_count, handled_count = excluded.handled_count, "
        "for_you_count = excluded.for_you_count, model_json = excluded.model_json, "
        "is_fallback = excluded.is_fallback",
        {brief.day, brief.text, secondsOrNull(brief.generatedAt), brief.readCount, brief.handledCount,
         brief.forYouCount, modelJSON, brief.isFallback});
}

qint64 EmailStore::briefArrivalsSinceCut(const QDateTime &since, const QDateTime &until)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query(QByteArray("SELECT COUNT(*) AS n FROM emails "
                                       "WHERE is_outgoing = 0 AND ingested_at >= ? AND ingested_at < ? AND ")
                                + MailConditions::senderNotBlocked,
                            {secondsOrNull(since), secondsOrNull(until)});
    return rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "n");
}

EmailStore::BriefArrivalStats EmailStore::briefArrivalStats(const QDateTime &since, const QDateTime &until)
{
    std::lock_guard lock(m_mutex);
    // The first rule that applies decides whether a mail asks something of
    // the user: the classifier's label, then its score, then the analysis,
    // then a live "Action Required" tag.
    const Rows rows = query(
        QByteArray("SELECT COUNT(*) AS arrived, COALESCE(SUM(CASE "
                   "WHEN action_label = 'action_required' THEN 1 "
                   "WHEN action_label = 'no_action' THEN 0 "
                   "WHEN COALESCE(action_score, 0) >= 0.7 THEN 1 "
                   "WHEN todo_detection = 'todo' THEN 1 "
                   "WHEN EXISTS (SELECT 1 FROM email_tags t WHERE t.email_id = emails.item_id "
                   "AND t.source IS NOT 'removed' AND LOWER(t.tag) = 'action required') THEN 1 "
                   "ELSE 0 END), 0) AS for_you FROM emails "
                   "WHERE is_outgoing = 0 AND date_received >= ? AND date_received < ? AND ")
            + MailConditions::senderNotBlocked,
        {secondsOrNull(since), secondsOrNull(until)});
    if (rows.isEmpty())
        return {};
    return {RowCells::integer(rows.first(), "arrived"), RowCells::integer(rows.first(), "for_you")};
}
