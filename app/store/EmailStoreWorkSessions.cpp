// The work clock's stretches of worked time.
#include "store/EmailStore.h"

#include "addons/AddonError.h"
#include "domain/UuidText.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

const QString kWorkTimeAddon = QStringLiteral("work-time");

void requireValid(const QDateTime &time)
{
    if (!time.isValid())
        throw AddonError(AddonError::Kind::invalidDate);
}

} // namespace

WorkSession EmailStore::workSession(const Row &row)
{
    WorkSession session;
    session.id = RowCells::text(row, "id");
    session.day = RowCells::text(row, "day");
    session.startedAt = Json::fromSecondsSince1970(number(row, "started_at"));
    session.endedAt = date(row, "ended_at");
    session.originalStartedAt = date(row, "original_started_at");
    session.isDayEnd = integer(row, "is_day_end").value_or(0) != 0;
    return session;
}

void EmailStore::withEnabledWorkTime(const std::function<void(double now)> &body)
{
    inTransaction([&] {
        addonRequireEnabled(kWorkTimeAddon);
        body(seconds(m_clock->now()));
    });
}

void EmailStore::normalizeDisabledWorkSessionsAt(const QDateTime &now)
{
    requireValid(now);
    normalizeDisabledWorkSessions(m_db.get(), now);
}

WorkSession EmailStore::startWorkSession(const QString &day, const QDateTime &startedAt)
{
    requireValid(startedAt);
    std::lock_guard lock(m_mutex);
    const WorkSession session{UuidText::write(QUuid::createUuid()), day, startedAt, std::nullopt, std::nullopt, false};
    withEnabledWorkTime([&](double now) {
        run("INSERT INTO work_sessions (id, day, started_at, ended_at, original_started_at, is_day_end, created_at, "
            "updated_at) VALUES (?, ?, ?, NULL, NULL, 0, ?, ?)",
            {session.id, day, seconds(startedAt), now, now});
    });
    return session;
}

std::optional<WorkSession> EmailStore::runningWorkSession()
{
    std::lock_guard lock(m_mutex);
    normalizeDisabledWorkSessionsAt(m_clock->now());
    const Rows rows = query("SELECT * FROM work_sessions WHERE ended_at IS NULL ORDER BY started_at DESC LIMIT 1");
    if (rows.isEmpty())
        return std::nullopt;
    return workSession(rows.first());
}

void EmailStore::endWorkSession(const QString &id, const QDateTime &endedAt, bool isDayEnd)
{
    requireValid(endedAt);
    std::lock_guard lock(m_mutex);
    withEnabledWorkTime([&](double now) {
        run("UPDATE work_sessions SET ended_at = ?, is_day_end = ?, updated_at = ? WHERE id = ?",
            {seconds(endedAt), isDayEnd, now, id});
    });
}

QList<WorkSession> EmailStore::workSessions(const QString &day)
{
    std::lock_guard lock(m_mutex);
    normalizeDisabledWorkSessionsAt(m_clock->now());
    QList<WorkSession> sessions;
    for (const Row &row : query("SELECT * FROM work_sessions WHERE day = ? ORDER BY started_at", {day}))
        sessions.append(workSession(row));
    return sessions;
}

QHash<QString, double> EmailStore::workSessionDayTotals(const QString &fromDay, const QString &toDay,
                                                        const QDateTime &now)
{
    std::lock_guard lock(m_mutex);
    normalizeDisabledWorkSessionsAt(now);
    QHash<QString, double> totals;
    for (const Row &row : query("SELECT day, SUM(MAX(COALESCE(ended_at, ?) - started_at, 0)) AS worked "
                                "FROM work_sessions WHERE day >= ? AND day <= ? GROUP BY day",
                                {seconds(now), fromDay, toDay})) {
        if (const std::optional<QString> day = RowCells::optionalText(row, "day"))
            totals.insert(*day, number(row, "worked"));
    }
    return totals;
}

void EmailStore::reopenWorkDay(const QString &day)
{
    std::lock_guard lock(m_mutex);
    withEnabledWorkTime([&](double now) {
        run("UPDATE work_sessions SET is_day_end = 0, updated_at = ? WHERE day = ? AND is_day_end = 1", {now, day});
    });
}

void EmailStore::markWorkDayEnded(const QString &day)
{
    std::lock_guard lock(m_mutex);
    withEnabledWorkTime([&](double now) {
        run("UPDATE work_sessions SET is_day_end = 1, updated_at = ? WHERE id = ("
            "SELECT id FROM work_sessions WHERE day = ? AND ended_at IS NOT NULL ORDER BY ended_at DESC LIMIT 1)",
            {now, day});
    });
}

void EmailStore::updateWorkSessionStart(const QString &id, const QDateTime &startedAt)
{
    requireValid(startedAt);
    std::lock_guard lock(m_mutex);
    withEnabledWorkTime([&](double now) {
        const Rows rows = query("SELECT * FROM work_sessions WHERE id = ?", {id});
        if (rows.isEmpty())
            return;
        const WorkSession session = workSession(rows.first());
        if (session.endedAt && startedAt >= *session.endedAt)
            throw StoreError::invalidStartTime();
        // The first recorded start survives every later correction.
        const QDateTime original = session.originalStartedAt.value_or(session.startedAt);
        run("UPDATE work_sessions SET started_at = ?, original_started_at = ?, updated_at = ? WHERE id = ?",
            {seconds(startedAt), seconds(original), now, id});
    });
}
