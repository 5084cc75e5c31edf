// The analysis's task proposals for one mail become task rows without
// undoing anything the user did: only the mail's untouched suggestions are
// replaced, and proposals repeating a kept task or each other are dropped.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/SqlLists.h"
#include "store/TaskConditions.h"
#include "store/TaskRowValues.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace TaskRowValues;

namespace {

// Keys of proposals that only ask to answer a reminder; such a proposal
// repeats any kept task that already is a reply.
const QStringList kGenericReminderReplies{
    QStringLiteral("reply to the reminder"),
    QStringLiteral("reply to reminder"),
    QStringLiteral("respond to the reminder"),
    QStringLiteral("respond to reminder"),
};

QString requireSummary(const EmailStore::NewTodo &finding)
{
    const QString summary = finding.summary.trimmed();
    if (summary.isEmpty())
        throw StoreError::sqlite(QStringLiteral("AI returned an empty task summary"));
    return summary;
}

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

QString EmailStore::taskSummaryKey(const QString &summary)
{
    // Accents come off through canonical decomposition; case through Unicode
    // case folding.
    const QString folded = summary.normalized(QString::NormalizationForm_D).toCaseFolded();
    QStringList words;
    QList<char32_t> word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            words.append(QString::fromUcs4(word.constData(), word.size()));
        word.clear();
    };
    for (const char32_t codePoint : folded.toUcs4()) {
        if (isMark(codePoint))
            continue;
        if (QChar::isLetterOrNumber(codePoint))
            word.append(codePoint);
        else
            endWord();
    }
    endWord();
    return words.join(QLatin1Char(' '));
}

bool EmailStore::matchesTask(const NewTodo &finding, const Row &row)
{
    QStringList candidates{taskSummaryKey(RowCells::text(row, "summary"))};
    if (const std::optional<QString> modelJSON = RowCells::optionalText(row, "model_json")) {
        const QJsonDocument document = QJsonDocument::fromJson(modelJSON->toUtf8());
        const QJsonValue summary = document.object().value(QStringLiteral("summary"));
        if (document.isObject() && summary.isString())
            candidates.append(taskSummaryKey(summary.toString()));
    }
    const QString key = taskSummaryKey(finding.summary);
    if (candidates.contains(key))
        return true;
    if (!kGenericReminderReplies.contains(key))
        return false;
    for (const QString &candidate : candidates) {
        const QString firstWord = candidate.section(QLatin1Char(' '), 0, 0);
        if (firstWord == u"reply" || firstWord == u"respond")
            return true;
    }
    return false;
}

void EmailStore::deleteTodoDependencies(const QStringList &ids)
{
    for (const QStringList &chunk : SqlLists::chunked(ids, identifierChunkSize)) {
        const QByteArray list = SqlLists::placeholders(chunk.size());
        const Parameters values(chunk.cbegin(), chunk.cend());
        run("DELETE FROM todo_dependencies WHERE blocker_id IN (" + list + ") OR blocked_id IN (" + list + ")",
            values + values);
    }
}

void EmailStore::replaceAITodoRows(const QString &emailId, const QList<NewTodo> &findings, bool preservingDecisions)
{
    std::lock_guard lock(m_mutex);
    for (const NewTodo &finding : findings)
        requireSummary(finding);

    const TaskAnalysisPolicy policy = taskAnalysisPolicy(emailId);
    const bool hasTasks = !query("SELECT 1 FROM todos WHERE email_id = ? LIMIT 1", {emailId}).isEmpty();
    QList<NewTodo> proposals = findings;
    if (policy.suppress) {
        // No action, spam or hidden: the untouched suggestions go, none come.
        proposals.clear();
    } else if ((hasTasks && (policy.park || policy.snoozed)) || (!hasTasks && policy.snoozed)) {
        recordTaskAnalysisSource(emailId);
        return;
    } else if (preservingDecisions && shouldPreserveTaskAnalysis(emailId)) {
        recordTaskAnalysisSource(emailId);
        return;
    }
    if (policy.park) {
        for (NewTodo &proposal : proposals)
            proposal.status = TodoStatus::backlog;
    }

    QStringList replaced;
    for (const Row &row : query(QByteArray("SELECT t.id FROM todos t WHERE t.email_id = ? AND ")
                                    + TaskConditions::untouchedSuggestion,
                                {emailId})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            replaced.append(*id);
    }
    deleteTodoDependencies(replaced);
    for (const QString &id : replaced)
        run("DELETE FROM todos WHERE id = ?", {id});

    const Rows kept = query("SELECT summary, model_json FROM todos WHERE email_id = ?", {emailId});
    const double now = seconds(m_clock->now());
    QSet<QString> writtenKeys;
    for (const NewTodo &proposal : proposals) {
        const QString summary = requireSummary(proposal);
        if (std::any_of(kept.cbegin(), kept.cend(), [&](const Row &row) { return matchesTask(proposal, row); }))
            continue;
        const QString key = taskSummaryKey(summary);
        if (writtenKeys.contains(key))
            continue;
        writtenKeys.insert(key);
        run("INSERT INTO todos (id, email_id, summary, assignee, is_explicit, confidence, detection, "
            "deadline_kind, deadline_date, deadline_text, status, priority, priority_score, priority_user_set, "
            "user_modified, model_json, created_at, updated_at, priority_base_score, priority_scored_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?)",
            {UuidText::write(QUuid::createUuid()), emailId, summary, proposal.assignee, proposal.isExplicit,
             proposal.confidence, toRaw(proposal.detection), toRaw(proposal.deadlineKind),
             proposal.deadlineDate ? SQLValue(seconds(*proposal.deadlineDate)) : SQLValue::null(),
             proposal.deadlineText, toRaw(proposal.status), toRaw(proposal.priority), proposal.priorityScore,
             proposal.modelJSON, now, now, proposal.priorityBaseScore, now});
    }
    recordTaskAnalysisSource(emailId);
}
