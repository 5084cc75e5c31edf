// Taking a triage verdict back from the values it returned, and the
// snapshots of the classifier verdicts it records for that purpose.
#include "store/EmailStore.h"

#include "store/TaskRowValues.h"
#include "store/TriageLabelRows.h"

using namespace TaskRowValues;

namespace {

struct LabelColumns
{
    const char *label;
    const char *score;
    const char *table;
};
constexpr LabelColumns kActionColumns{"action_label", "action_score", "action_training"};
constexpr LabelColumns kSpamColumns{"spam_label", "spam_score", "spam_training"};

struct StoredVerdict
{
    std::optional<QString> label;
    std::optional<double> score;
    std::optional<ActionTrainingSnapshot> training;
};

// Column and table names come from the constants above, never from input.
StoredVerdict readVerdict(sqlite3 *db, const LabelColumns &columns, const QString &itemId)
{
    StoredVerdict verdict;
    const EmailStore::Rows mail = EmailStore::query(
        db, QByteArray("SELECT ") + columns.label + " AS label, " + columns.score + " AS score FROM emails "
                "WHERE item_id = ?",
        {itemId});
    if (!mail.isEmpty()) {
        verdict.label = RowCells::optionalText(mail.first(), "label");
        verdict.score = RowCells::real(mail.first(), "score");
    }
    const EmailStore::Rows training = EmailStore::query(
        db, QByteArray("SELECT label, text, created_at, space_id, dims, vector FROM ") + columns.table
                + " WHERE item_id = ?",
        {itemId});
    if (!training.isEmpty()) {
        const EmailStore::Row &row = training.first();
        const std::optional<QString> label = RowCells::optionalText(row, "label");
        const std::optional<QString> text = RowCells::optionalText(row, "text");
        if (label && text) {
            verdict.training = ActionTrainingSnapshot{*label,
                                                      *text,
                                                      RowCells::real(row, "created_at"),
                                                      RowCells::optionalText(row, "space_id"),
                                                      integer(row, "dims"),
                                                      RowCells::cell(row, "vector").blobValue()};
        }
    }
    return verdict;
}

void restoreVerdict(sqlite3 *db, const LabelColumns &columns, const QString &itemId,
                    const std::optional<QString> &label, const std::optional<double> &score,
                    const std::optional<ActionTrainingSnapshot> &training)
{
    EmailStore::run(db,
                    QByteArray("UPDATE emails SET ") + columns.label + " = ?, " + columns.score
                        + " = ? WHERE item_id = ?",
                    {label, score, itemId});
    EmailStore::run(db, QByteArray("DELETE FROM ") + columns.table + " WHERE item_id = ?", {itemId});
    if (training) {
        // The exemplar keeps the time and the vector it had before the verdict.
        EmailStore::run(db,
                        QByteArray("INSERT INTO ") + columns.table
                            + " (item_id, label, text, created_at, space_id, dims, vector) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {itemId, training->label, training->text, training->createdAt, training->spaceId,
                         training->dimensions, training->vector});
    }
}

template<typename Label>
std::optional<QString> rawLabel(const std::optional<Label> &label)
{
    return label ? std::optional<QString>(toRaw(*label)) : std::nullopt;
}

template<typename Label>
std::optional<Label> parsedLabel(const std::optional<QString> &raw)
{
    return raw ? fromRaw<Label>(*raw) : std::nullopt;
}

} // namespace

ActionVerdictSnapshot EmailStore::actionVerdictSnapshot(const QString &itemId)
{
    const StoredVerdict stored = readVerdict(m_db.get(), kActionColumns, itemId);
    return {parsedLabel<ActionLabel>(stored.label), stored.score, stored.training};
}

SpamVerdictSnapshot EmailStore::spamVerdictSnapshot(const QString &itemId)
{
    const StoredVerdict stored = readVerdict(m_db.get(), kSpamColumns, itemId);
    return {parsedLabel<SpamLabel>(stored.label), stored.score, stored.training};
}

void EmailStore::restoreActionVerdictRow(const QString &itemId, const ActionVerdictSnapshot &snapshot)
{
    restoreVerdict(m_db.get(), kActionColumns, itemId, rawLabel(snapshot.label), snapshot.score, snapshot.training);
}

void EmailStore::restoreSpamVerdictRow(const QString &itemId, const SpamVerdictSnapshot &snapshot)
{
    restoreVerdict(m_db.get(), kSpamColumns, itemId, rawLabel(snapshot.label), snapshot.score, snapshot.training);
}

QString EmailStore::undoTriageVerdict(const QString &emailId, const QString &fromEmail, TriageStatus originalVerdict,
                                      const std::optional<QString> &createdTodoId,
                                      const QList<ResolvedSuggestion> &resolvedSuggestions,
                                      const std::optional<ActionVerdictSnapshot> &previousActionVerdict,
                                      const std::optional<SpamVerdictSnapshot> &previousSpamVerdict,
                                      const std::optional<TriageVerdictSnapshot> &previousTriageVerdict,
                                      const std::optional<QList<qint64>> &feedbackIds)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        const QDateTime now = m_clock->now();
        const std::optional<QString> resolved = currentEmailId(emailId);
        if (!resolved)
            throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
        const QString mailId = *resolved;

        // With the verdict's own ids the final row cancels them all; the
        // per-task rows then cancel nothing. Without them each row cancels
        // the latest verdict on its task.
        const std::optional<QList<qint64>> perTaskReversals =
            feedbackIds ? std::optional<QList<qint64>>(QList<qint64>()) : std::nullopt;
        const auto restoredRow = [&](const std::optional<QString> &newValue) {
            return TodoFeedbackRecord{mailId,       fromEmail,   TodoFeedbackEvent::restored, std::nullopt,
                                      newValue,     std::nullopt, perTaskReversals};
        };

        if (createdTodoId) {
            recordFeedbackRow(*createdTodoId, restoredRow(QString()), now);
            deleteTodoDependencies({*createdTodoId});
            run("DELETE FROM todos WHERE id = ?", {*createdTodoId});
            purgeAttachments("todo_id = ?", {*createdTodoId});
        }

        for (const ResolvedSuggestion &suggestion : resolvedSuggestions) {
            if (query("SELECT 1 FROM todos WHERE id = ?", {suggestion.id}).isEmpty())
                continue;
            run("UPDATE todos SET status = ?, user_modified = ?, detection = ?, confidence = ?, updated_at = ? "
                "WHERE id = ?",
                {toRaw(suggestion.status), suggestion.userModified, toRaw(suggestion.detection),
                 suggestion.confidence, seconds(now), suggestion.id});
            run("UPDATE emails SET triage_status = NULL, triage_at = NULL WHERE triage_status = 'skipped' "
                "AND item_id = (SELECT email_id FROM todos WHERE id = ?)",
                {suggestion.id});
            recordFeedbackRow(suggestion.id, restoredRow(toRaw(suggestion.status)), now);
        }

        std::optional<QString> previousStatus;
        if (previousTriageVerdict && previousTriageVerdict->status)
            previousStatus = toRaw(*previousTriageVerdict->status);
        recordFeedbackRow(std::nullopt,
                          TodoFeedbackRecord{mailId, fromEmail, TodoFeedbackEvent::restored, toRaw(originalVerdict),
                                             previousStatus, std::nullopt, feedbackIds},
                          now);

        switch (originalVerdict) {
        case TriageStatus::todo:
        case TriageStatus::hidden:
            if (previousActionVerdict)
                restoreActionVerdictRow(mailId, *previousActionVerdict);
            else
                TriageLabelRows::clearActionLabel(m_db.get(), mailId);
            break;
        case TriageStatus::spam:
            restoreSpamVerdictRow(mailId, previousSpamVerdict.value_or(SpamVerdictSnapshot{}));
            break;
        case TriageStatus::later:
        case TriageStatus::skipped:
            break;
        }

        // Built as a value directly: GCC 12 at -O3 wrongly reports the
        // optional<double> route as possibly uninitialised.
        const SQLValue previousAt = previousTriageVerdict && previousTriageVerdict->at
                                        ? SQLValue(*previousTriageVerdict->at)
                                        : SQLValue();
        run("UPDATE emails SET triage_status = ?, triage_at = ? WHERE item_id = ?",
            {previousStatus, previousAt, mailId});
        return mailId;
    });
}
