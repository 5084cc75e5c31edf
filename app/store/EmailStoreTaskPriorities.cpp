// The day's priority scores of open and backlog tasks.
//
// A stored score is the task's deadline-independent base plus the deadline
// term of its bucket (TodoScoring). It is settled at most once per local day:
// the first task read of a day rewrites each open task's score when its
// deadline moved into another bucket since it was last settled, and stamps
// every such row as settled, so later reads that day only read.
#include "store/EmailStore.h"

#include "domain/LocalCalendar.h"
#include "store/StoreLogging.h"
#include "store/TaskRowValues.h"
#include "store/TodoScoring.h"

#include <algorithm>

using namespace TaskRowValues;

namespace {

// The busy timeout every store connection runs with (set at opening).
constexpr int kBusyTimeoutMilliseconds = 5000;

// Rows not yet settled for the day: two day starts and the force flag bound.
const char kUnsettledCondition[] =
    "t.status IN ('open', 'backlog') AND (t.priority_base_score IS NULL OR t.priority_scored_at IS NULL "
    "OR t.priority_scored_at < ? OR t.priority_scored_at >= ? OR ? = 1)";

struct DayBounds
{
    QDateTime startOfToday;
    QDateTime startOfTomorrow;
};

DayBounds dayBounds(const QDateTime &now)
{
    const QDateTime startOfToday = LocalCalendar::startOfDay(now);
    QDateTime startOfTomorrow = LocalCalendar::addDays(startOfToday, 1);
    if (!startOfTomorrow.isValid())
        startOfTomorrow = now.addSecs(86400);
    return {startOfToday, startOfTomorrow};
}

// BEGIN IMMEDIATE without waiting for another connection's write lock: a
// reader must never stall or fail because someone else writes. False when
// the lock is taken elsewhere.
bool beginImmediateWithoutWaiting(sqlite3 *db)
{
    sqlite3_busy_timeout(db, 0);
    int rc = SQLITE_OK;
    QString message;
    try {
        EmailStore::Statement begin = EmailStore::prepare(db, "BEGIN IMMEDIATE");
        rc = sqlite3_step(begin);
        if (rc != SQLITE_DONE)
            message = EmailStore::errorMessage(db);
    } catch (...) {
        sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
        throw;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    if (rc == SQLITE_DONE)
        return true;
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        return false;
    throw StoreError::sqlite(message);
}

} // namespace

double EmailStore::userPriorityScore(TodoPriority priority, const std::optional<QDateTime> &deadline,
                                     const QDateTime &now)
{
    double score = 0.4;
    double cap = 0.59;
    switch (priority) {
    case TodoPriority::high:
        score = 0.8;
        cap = 1.0;
        break;
    case TodoPriority::medium:
        break;
    case TodoPriority::low:
        score = 0.1;
        cap = 0.29;
        break;
    }
    if (!deadline)
        return score;
    // The caps sit just under the label thresholds 0.6 and 0.3, so a user's
    // medium or low stays what the user chose however close the deadline.
    double term = 0.15;
    if (deadline->isValid() && now.isValid()) {
        const qint64 days = LocalCalendar::daysBetween(now, *deadline);
        if (days < 0)
            term = 0.19;
        else if (days <= 1)
            term = 0.15;
        else if (days <= 3)
            term = 0.10;
        else if (days <= 7)
            term = 0.05;
        else
            term = 0.01;
    }
    return std::min(cap, score + term);
}

QDateTime EmailStore::todoPriorityReferenceDate(const Row &row, const QDateTime &fallback)
{
    for (const char *column : {"priority_scored_at", "deadline_edited_at", "created_at", "updated_at"}) {
        if (const std::optional<QDateTime> when = date(row, column))
            return *when;
    }
    return fallback;
}

bool EmailStore::refreshTodoPriorities(const QDateTime &now, bool force)
{
    std::lock_guard lock(m_mutex);
    sqlite3 *db = m_db.get();
    if (!sqlite3_get_autocommit(db))
        return settleTodoPriorities(now, force); // inside the caller's transaction

    // Only read first: on an ordinary day everything is settled and readers
    // never ask for the write lock.
    const DayBounds bounds = dayBounds(now);
    if (query(QByteArray("SELECT 1 FROM todos t WHERE ") + kUnsettledCondition + " LIMIT 1",
              {seconds(bounds.startOfToday), seconds(bounds.startOfTomorrow), qint64(force ? 1 : 0)})
            .isEmpty())
        return false;
    if (!beginImmediateWithoutWaiting(db)) {
        qCInfo(lcStore) << "Task priorities left for a later read: the database is busy";
        return false;
    }
    try {
        const bool settled = settleTodoPriorities(now, force);
        run("COMMIT");
        return settled;
    } catch (...) {
        execIgnoringFailure(db, "ROLLBACK");
        throw;
    }
}

bool EmailStore::settleTodoPriorities(const QDateTime &now, bool force)
{
    const DayBounds bounds = dayBounds(now);
    const Rows rows = query(QByteArray("SELECT t.*, (SELECT MAX(f.created_at) FROM todo_feedback f "
                                       "WHERE f.todo_id = t.id AND f.event = 'deadline_changed') "
                                       "AS deadline_edited_at FROM todos t WHERE ")
                                + kUnsettledCondition,
                            {seconds(bounds.startOfToday), seconds(bounds.startOfTomorrow), qint64(force ? 1 : 0)});
    const double nowSeconds = seconds(now);
    for (const Row &row : rows) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        if (!id)
            continue;
        const DeadlineKind kind = enumValue(row, "deadline_kind", DeadlineKind::none);
        const std::optional<QDateTime> deadline = date(row, "deadline_date");
        const QDateTime reference = todoPriorityReferenceDate(row, now);
        const double base = todoPriorityBase(row, now);
        const double termThen = TodoScoring::deadlineAdjustment(kind, deadline, reference);
        const double termNow = TodoScoring::deadlineAdjustment(kind, deadline, now);

        double score = number(row, "priority_score");
        const QString storedLabel = RowCells::text(row, "priority");
        TodoPriority priority = storedLabel == u"high"  ? TodoPriority::high
                                : storedLabel == u"low" ? TodoPriority::low
                                                        : TodoPriority::medium;
        if (force || termThen != termNow) {
            if (integer(row, "priority_user_set") == 1) {
                const bool dated = kind == DeadlineKind::explicit_ || kind == DeadlineKind::implied;
                score = userPriorityScore(priority, dated ? deadline : std::nullopt, now);
            } else {
                score = std::clamp(base + termNow, 0.0, 1.0);
                priority = TodoScoring::priorityForScore(score);
            }
        }
        // Every selected row is written, changed or not, so it counts as
        // settled for the day.
        run("UPDATE todos SET priority = ?, priority_score = ?, priority_base_score = ?, priority_scored_at = ? "
            "WHERE id = ?",
            {toRaw(priority), score, base, nowSeconds, *id});
    }
    return !rows.isEmpty();
}
