// Committing one message's analysis: its AI tags, its tasks (attached to an
// existing task as follow-up mail where the message continues one), the
// analysed-source hash and the processed state, in one immediate
// transaction; and the reader of a task's source mails.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/TaskConditions.h"
#include "store/TodoScoring.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using Row = EmailStore::Row;

// Open or set-aside tasks, most recently changed first.
constexpr char recentlyChangedFirst[] = "ORDER BY COALESCE(t.updated_at, t.created_at, 0) DESC, t.id";

QString priorityOfScore(double score)
{
    if (score >= 0.6)
        return QStringLiteral("high");
    if (score >= 0.3)
        return QStringLiteral("medium");
    return QStringLiteral("low");
}

std::optional<QDateTime> dateCell(const Row &row, const char *column)
{
    const std::optional<double> seconds = RowCells::real(row, column);
    return seconds ? std::optional(Json::fromSecondsSince1970(*seconds)) : std::nullopt;
}

} // namespace

bool EmailStore::commitAIAnalysis(const QString &itemId, TodoDetection todoDetection,
                                  const std::optional<QString> &expectedChangeKey,
                                  const std::optional<QString> &expectedBody,
                                  const QList<NewTagSuggestion> &tagSuggestions, const QList<NewTodo> &todoFindings)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        // The write lock is held from here on, so the row checked is the row
        // marked processed below, whatever other connections do meanwhile.
        QByteArray guard = "SELECT 1 FROM emails WHERE item_id = ? AND " + MailConditions::analysisWaiting;
        Parameters guardValues{itemId};
        if (expectedChangeKey) {
            guard += " AND change_key = ?";
            guardValues.append(*expectedChangeKey);
        }
        if (expectedBody) {
            guard += " AND body = ?";
            guardValues.append(*expectedBody);
        }
        if (query(guard + " LIMIT 1", guardValues).isEmpty())
            return false;

        replaceAITagRows(itemId, tagSuggestions);

        const TaskAnalysisPolicy policy = taskAnalysisPolicy(itemId);
        if (policy.any() || shouldPreserveTaskAnalysis(itemId)) {
            replaceAITodoRows(itemId, todoFindings, true);
            markProcessedRow(itemId, todoDetection);
            return true;
        }

        Rows candidates;
        QSet<QString> candidateIds;
        const auto addCandidates = [&](const Rows &rows) {
            for (const Row &row : rows) {
                const std::optional<QString> id = RowCells::optionalText(row, "id");
                if (id && !candidateIds.contains(*id)) {
                    candidateIds.insert(*id);
                    candidates.append(row);
                }
            }
        };
        addCandidates(query("SELECT t.* FROM todos t JOIN todo_emails x ON x.todo_id = t.id "
                            "WHERE x.email_id = ? ORDER BY x.rowid",
                            {itemId}));
        addCandidates(attachableTodos(itemId));

        // A finding that matches one task continues it; one that matches
        // several cannot be placed and becomes a task of its own.
        QStringList attachedOrder;
        QHash<QString, QList<NewTodo>> attached;
        QHash<QString, Row> attachedRows;
        QList<NewTodo> newFindings;
        for (const NewTodo &finding : todoFindings) {
            const Row *match = nullptr;
            int matches = 0;
            for (const Row &candidate : candidates) {
                if (matchesTask(finding, candidate)) {
                    ++matches;
                    match = &candidate;
                }
            }
            if (matches != 1) {
                newFindings.append(finding);
                continue;
            }
            const QString id = RowCells::text(*match, "id");
            if (!attached.contains(id)) {
                attachedOrder.append(id);
                attachedRows.insert(id, *match);
            }
            attached[id].append(finding);
        }
        for (const QString &id : std::as_const(attachedOrder))
            attachFollowup(itemId, attachedRows.value(id), attached.value(id));

        replaceAITodoRows(itemId, newFindings, false);
        markProcessedRow(itemId, todoDetection);
        return true;
    });
}

void EmailStore::replaceAITagRows(const QString &emailId, const QList<NewTagSuggestion> &suggestions)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM email_tags WHERE email_id = ? AND source = 'ai'", {emailId});
    const double now = Json::secondsSince1970(m_clock->now());
    for (const NewTagSuggestion &suggestion : suggestions) {
        const QString tag = suggestion.tag.trimmed();
        if (tag.isEmpty())
            throw StoreError::sqlite(QStringLiteral("AI returned an empty tag name"));
        // A user, rule or tombstone row of the same tag wins: insert only.
        run("INSERT INTO email_tags (email_id, tag, source, confidence, strength, reason, created_at) "
            "VALUES (?, ?, 'ai', ?, ?, ?, ?) ON CONFLICT(email_id, tag) DO NOTHING",
            {emailId, tag, suggestion.confidence, suggestion.strength, suggestion.reason, now});
    }
}

EmailStore::TaskAnalysisPolicy EmailStore::taskAnalysisPolicy(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT action_label, spam_label, triage_status FROM emails WHERE item_id = ?", {emailId});
    if (rows.isEmpty())
        return {};
    const QString action = RowCells::text(rows.first(), "action_label");
    const QString spam = RowCells::text(rows.first(), "spam_label");
    const QString triage = RowCells::text(rows.first(), "triage_status");
    TaskAnalysisPolicy policy;
    policy.suppress = action == QLatin1String("no_action") || spam == QLatin1String("spam")
        || triage == QLatin1String("hidden") || triage == QLatin1String("spam");
    policy.park = triage == QLatin1String("skipped");
    policy.snoozed = triage == QLatin1String("later");
    return policy;
}

QString EmailStore::taskAnalysisSourceHash(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT subject, body FROM emails WHERE item_id = ?", {emailId});
    const Row row = rows.isEmpty() ? Row() : rows.first();
    // QJsonDocument leaves "/" unescaped; every hash in the store is written
    // this way, so stored and fresh hashes compare.
    const QByteArray json =
        QJsonDocument(QJsonArray{RowCells::text(row, "subject"), RowCells::text(row, "body")})
            .toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
}

void EmailStore::recordTaskAnalysisSource(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO todo_analysis_sources (email_id, content_hash) VALUES (?, ?) "
        "ON CONFLICT(email_id) DO UPDATE SET content_hash = excluded.content_hash",
        {emailId, taskAnalysisSourceHash(emailId)});
}

bool EmailStore::shouldPreserveTaskAnalysis(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    const Rows stored = query("SELECT content_hash FROM todo_analysis_sources WHERE email_id = ?", {emailId});
    if (!stored.isEmpty()) {
        const std::optional<QString> hash = RowCells::optionalText(stored.first(), "content_hash");
        // Changed content may be judged afresh, whatever was decided before.
        if (hash && *hash != taskAnalysisSourceHash(emailId))
            return false;
    }
    return !query(QByteArray("SELECT 1 FROM todos t WHERE (t.email_id = ?1 OR EXISTS (SELECT 1 FROM todo_emails x "
                             "WHERE x.todo_id = t.id AND x.email_id = ?1)) AND NOT (")
                      + TaskConditions::untouchedSuggestion + ") LIMIT 1",
                  {emailId})
                .isEmpty();
}

EmailStore::Rows EmailStore::attachableTodos(const QString &emailId)
{
    std::lock_guard lock(m_mutex);
    // A message with tasks of its own starts its own thread of work.
    if (!query("SELECT 1 FROM todos WHERE email_id = ? LIMIT 1", {emailId}).isEmpty())
        return {};
    const Rows messages = query("SELECT conversation_id, from_email, subject, internet_message_id FROM emails "
                                "WHERE item_id = ?",
                                {emailId});
    if (messages.isEmpty())
        return {};
    const Row &message = messages.first();
    const QString conversationId = RowCells::text(message, "conversation_id");
    const QString sender = RowCells::text(message, "from_email");
    const QString subject = RowCells::text(message, "subject");
    const QString internetMessageId = RowCells::text(message, "internet_message_id");

    // A second copy of one message (another folder) would attach its
    // findings a second time.
    if (!internetMessageId.isEmpty()
        && !query("SELECT 1 FROM emails WHERE internet_message_id = ? AND item_id <> ? LIMIT 1",
                  {internetMessageId, emailId})
                .isEmpty())
        return {};

    if (!conversationId.isEmpty()) {
        const Rows byConversation = query(
            QByteArray("SELECT t.* FROM todos t WHERE t.status IN ('open', 'backlog') AND t.email_id <> '' AND ("
                       "EXISTS (SELECT 1 FROM emails ce WHERE ce.item_id = t.email_id AND ce.conversation_id = ?1) "
                       "OR EXISTS (SELECT 1 FROM todo_emails cx JOIN emails ce ON ce.item_id = cx.email_id "
                       "WHERE cx.todo_id = t.id AND ce.conversation_id = ?1)) ")
                + recentlyChangedFirst,
            {conversationId});
        if (!byConversation.isEmpty())
            return byConversation;
    }

    const QString base = baseSubject(subject);
    if (sender.isEmpty() || base.isEmpty())
        return {};
    // Without a prefix to strip, a message with a conversation of its own
    // starts a new thread rather than continuing another.
    if (!conversationId.isEmpty() && base == subject.toLower().simplified())
        return {};

    const double since = Json::secondsSince1970(m_clock->now()) - followupSubjectWindowSeconds;
    const Rows bySender =
        query(QByteArray("SELECT t.*, e.subject AS anchor_subject FROM todos t JOIN emails e ON e.item_id = t.email_id "
                         "WHERE t.status IN ('open', 'backlog') AND unicode_lower(e.from_email) = unicode_lower(?) "
                         "AND COALESCE(t.updated_at, t.created_at, 0) >= ? ")
                  + recentlyChangedFirst + " LIMIT ?",
              {sender, since, followupSubjectCandidateLimit});
    Rows result;
    for (const Row &row : bySender) {
        if (baseSubject(RowCells::text(row, "anchor_subject")) == base)
            result.append(row);
    }
    return result;
}

void EmailStore::attachFollowup(const QString &emailId, const Row &task, const QList<NewTodo> &findings)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> todoId = RowCells::optionalText(task, "id");
    if (!todoId)
        return;
    const QDateTime nowTime = m_clock->now();
    const double now = Json::secondsSince1970(nowTime);
    run("INSERT INTO todo_emails (todo_id, email_id, role, source, created_at) VALUES (?, ?, 'followup', 'ai', ?) "
        "ON CONFLICT(todo_id, email_id) DO NOTHING",
        {*todoId, emailId, now});

    const auto touchOnly = [&] { run("UPDATE todos SET updated_at = ? WHERE id = ?", {now, *todoId}); };

    const NewTodo *best = nullptr;
    for (const NewTodo &finding : findings) {
        if (finding.deadlineDate && (!best || finding.confidence > best->confidence))
            best = &finding;
    }
    // A task the user edited keeps their deadline and priority.
    if (RowCells::integer(task, "user_modified") != 0 || !best)
        return touchOnly();

    const QString storedKind = RowCells::optionalText(task, "deadline_kind").value_or(QStringLiteral("none"));
    const std::optional<double> storedDate = RowCells::real(task, "deadline_date");
    const double bestDate = Json::secondsSince1970(*best->deadlineDate);
    if (storedKind != QLatin1String("none") && storedKind != QLatin1String("unclear") && storedDate
        && std::floor(*storedDate) == std::floor(bestDate))
        return touchOnly();

    const double bestTerm = TodoScoring::deadlineAdjustment(best->deadlineKind, best->deadlineDate, nowTime);
    const double findingBase = best->priorityBaseScore ? *best->priorityBaseScore : best->priorityScore - bestTerm;
    const double base = std::max(todoPriorityBase(task, nowTime), findingBase);
    const double score = std::clamp(base + bestTerm, 0.0, 1.0);
    if (RowCells::integer(task, "priority_user_set") == 0) {
        run("UPDATE todos SET deadline_kind = ?, deadline_date = ?, deadline_text = ?, priority = ?, "
            "priority_score = ?, priority_base_score = ?, priority_scored_at = ?, updated_at = ? WHERE id = ?",
            {toRaw(best->deadlineKind), bestDate, best->deadlineText, priorityOfScore(score), score, base, now, now,
             *todoId});
    } else {
        // The user chose the priority: only the deadline and the base move.
        run("UPDATE todos SET deadline_kind = ?, deadline_date = ?, deadline_text = ?, priority_base_score = ?, "
            "priority_scored_at = ?, updated_at = ? WHERE id = ?",
            {toRaw(best->deadlineKind), bestDate, best->deadlineText, base, now, now, *todoId});
    }
}

double EmailStore::todoPriorityBase(const Row &row, const QDateTime &now)
{
    if (const std::optional<double> base = RowCells::real(row, "priority_base_score"))
        return *base;
    const double score = RowCells::real(row, "priority_score").value_or(0.0);
    const DeadlineKind kind =
        fromRaw<DeadlineKind>(RowCells::text(row, "deadline_kind")).value_or(DeadlineKind::none);
    return score
        - TodoScoring::deadlineAdjustment(kind, dateCell(row, "deadline_date"), todoPriorityReferenceDate(row, now));
}

QList<Email> EmailStore::emailsForTodo(const QString &todoId)
{
    std::lock_guard lock(m_mutex);
    const Rows rows =
        query(QByteArray("SELECT * FROM emails WHERE (item_id = (SELECT email_id FROM todos WHERE id = ?) "
                         "OR item_id IN (SELECT email_id FROM todo_emails WHERE todo_id = ?)) AND ")
                  + MailConditions::senderNotBlocked + " ORDER BY date_received ASC, item_id ASC",
              {todoId, todoId});
    QList<Email> emails;
    for (const Row &row : rows)
        emails.append(email(row));
    return withTags(std::move(emails));
}

QString EmailStore::baseSubject(const QString &subject)
{
    static const QSet<QString> replyAndForwardPrefixes = {
        QStringLiteral("re"), QStringLiteral("fw"), QStringLiteral("fwd"), QStringLiteral("aw"),
        QStringLiteral("wg"), QStringLiteral("sv"), QStringLiteral("antw"),
    };
    QString text = subject.trimmed();
    for (qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0; colon = text.indexOf(QLatin1Char(':'))) {
        // "AW[2]" is a counted "AW".
        const QStringList pieces =
            text.left(colon).trimmed().toLower().split(QLatin1Char('['), Qt::SkipEmptyParts);
        if (pieces.isEmpty() || !replyAndForwardPrefixes.contains(pieces.first().trimmed()))
            break;
        qsizetype start = colon + 1;
        while (start < text.size() && text.at(start) == QLatin1Char(' '))
            ++start;
        text = text.mid(start);
    }
    return text.toLower().simplified();
}
