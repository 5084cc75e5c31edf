// What the classifiers read besides the corpus (exemplar vectors, implicit
// ham, pages of unscored mail) and the scores they write back.
#include "store/EmailStore.h"

#include "store/SqlLists.h"
#include "store/StatementCache.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

// Folder display names of junk folders in the languages the server uses.
constexpr char implicitHamCondition[] =
    "m.is_outgoing = 0 AND m.is_read = 1 AND m.spam_label IS NULL AND m.body IS NOT NULL AND m.body <> '' "
    "AND COALESCE(m.spam_score, 0) < 0.8 AND m.spam_suspected = 0 "
    "AND NOT EXISTS (SELECT 1 FROM spam_training st WHERE st.item_id = m.item_id) "
    "AND NOT EXISTS (SELECT 1 FROM blocked_senders b WHERE b.address = unicode_lower(m.from_email)) "
    "AND LOWER(COALESCE(m.folder, 'inbox')) NOT IN ('junk', 'junkemail', 'junk email', 'spam') "
    "AND NOT EXISTS (SELECT 1 FROM mail_folders f WHERE COALESCE(m.folder, 'inbox') = 'folder:' || f.folder_id "
    "AND LOWER(TRIM(f.display_name, ' ' || char(9) || char(10) || char(13))) IN ('spam', 'junk', 'junk email', "
    "'junk-e-mail', 'junk e-mail', 'spamverdacht', 'werbung'))";

} // namespace

QHash<QString, QList<EmbeddingVector>> EmailStore::exemplarVectors(TrainingTable table,
                                                                   const EmbeddingSpaceIdentity &space,
                                                                   qint64 limitPerClass)
{
    const Rows spaceLock = query("SELECT dims FROM embedding_spaces WHERE space_id = ?", {space.rawValue});
    if (spaceLock.isEmpty() || !RowCells::cell(spaceLock.first(), "dims").intValue() || limitPerClass <= 0)
        return {};
    const SQLValue lockedDims = RowCells::cell(spaceLock.first(), "dims");

    // The row's own snapshot when it is of the space, else the message's
    // live vector there: an exemplar keeps voting after its mail is gone.
    static constexpr char source[] =
        "SELECT t.label AS label, "
        "CASE WHEN t.space_id = ?1 AND t.vector IS NOT NULL THEN t.dims ELSE e.dims END AS dims, "
        "CASE WHEN t.space_id = ?1 AND t.vector IS NOT NULL THEN t.vector ELSE e.vector END AS vector ";
    static constexpr char join[] =
        " t LEFT JOIN embeddings e ON e.email_id = t.item_id AND e.space_id = ?1 "
        "WHERE (t.space_id = ?1 AND t.vector IS NOT NULL) OR e.email_id IS NOT NULL ORDER BY t.created_at DESC";
    const QByteArray from = table == TrainingTable::spam ? "FROM spam_training" : "FROM action_training";

    QHash<QString, QList<EmbeddingVector>> groups;
    for (const Row &row : query(QByteArray(source) + from + join, {space.rawValue})) {
        const std::optional<QString> label = RowCells::optionalText(row, "label");
        if (!label || groups.value(*label).size() >= limitPerClass)
            continue;
        if (const std::optional<EmbeddingVector> vector =
                validStoredEmbeddingVector(RowCells::cell(row, "dims"), RowCells::cell(row, "vector"), lockedDims))
            groups[*label].append(*vector);
    }
    return groups;
}

EmailStore::SpamExemplarVectors EmailStore::spamExemplarVectors(const EmbeddingSpaceIdentity &space,
                                                                qint64 limitPerClass)
{
    std::lock_guard lock(m_mutex);
    const QHash<QString, QList<EmbeddingVector>> groups = exemplarVectors(TrainingTable::spam, space, limitPerClass);
    return {groups.value(toRaw(SpamLabel::spam)), groups.value(toRaw(SpamLabel::ham))};
}

EmailStore::ActionExemplarVectors EmailStore::actionExemplarVectors(const EmbeddingSpaceIdentity &space,
                                                                    qint64 limitPerClass)
{
    std::lock_guard lock(m_mutex);
    const QHash<QString, QList<EmbeddingVector>> groups =
        exemplarVectors(TrainingTable::action, space, limitPerClass);
    return {groups.value(toRaw(ActionLabel::actionRequired)), groups.value(toRaw(ActionLabel::noAction))};
}

QByteArray EmailStore::implicitHamEligibilitySQL(qsizetype excludedFolderCount)
{
    QByteArray sql(implicitHamCondition);
    if (excludedFolderCount > 0)
        sql += " AND COALESCE(m.folder, 'inbox') NOT IN (" + SqlLists::placeholders(excludedFolderCount) + ")";
    return sql;
}

QList<Email> EmailStore::implicitHamEmails(qint64 limit, const QStringList &excludingFolderKeys)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    Parameters values(excludingFolderKeys.cbegin(), excludingFolderKeys.cend());
    values.append(limit);
    QList<Email> result;
    for (const Row &row : query("SELECT m.* FROM emails m WHERE " + implicitHamEligibilitySQL(excludingFolderKeys.size())
                                    + " ORDER BY m.date_received DESC, m.item_id ASC LIMIT ?",
                                values))
        result.append(email(row));
    return result;
}

QList<EmailStore::IdentifiedVector> EmailStore::implicitHamVectors(const EmbeddingSpaceIdentity &space, qint64 limit,
                                                                   const QStringList &excludingFolderKeys)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    Parameters values{space.rawValue};
    values.append(Parameters(excludingFolderKeys.cbegin(), excludingFolderKeys.cend()));
    values.append(limit);
    QList<IdentifiedVector> result;
    for (const Row &row :
         query("SELECT m.item_id AS email_id, e.dims AS dims, e.vector AS vector, s.dims AS locked_dims FROM emails m "
               "JOIN embeddings e ON e.email_id = m.item_id AND e.space_id = ? "
               "JOIN embedding_spaces s ON s.space_id = e.space_id AND s.dims = e.dims WHERE "
                   + implicitHamEligibilitySQL(excludingFolderKeys.size())
                   + " ORDER BY m.date_received DESC, m.item_id ASC LIMIT ?",
               values)) {
        if (const std::optional<EmbeddingVector> vector = validStoredEmbeddingVector(
                RowCells::cell(row, "dims"), RowCells::cell(row, "vector"), RowCells::cell(row, "locked_dims")))
            result.append({RowCells::text(row, "email_id"), *vector});
    }
    return result;
}

void EmailStore::clearClassifierScores(const QString &kind)
{
    std::lock_guard lock(m_mutex);
    if (kind == u"spam")
        run("UPDATE emails SET spam_score = NULL WHERE spam_label IS NULL");
    else if (kind == u"action")
        run("UPDATE emails SET action_score = NULL WHERE action_label IS NULL");
    else
        throw StoreError::sqlite(QStringLiteral("unknown classifier"));
}

QList<Email> EmailStore::scoringPage(TrainingTable table, const std::optional<QString> &afterItemId, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    QByteArray sql = table == TrainingTable::spam
                         ? "SELECT * FROM emails WHERE is_outgoing = 0 AND spam_label IS NULL AND spam_score IS NULL"
                         : "SELECT * FROM emails WHERE is_outgoing = 0 AND action_label IS NULL "
                           "AND action_score IS NULL";
    Parameters values;
    if (afterItemId) {
        sql += " AND item_id > ?";
        values.append(*afterItemId);
    }
    sql += " ORDER BY item_id ASC LIMIT ?";
    values.append(limit);
    QList<Email> result;
    for (const Row &row : query(sql, values))
        result.append(email(row));
    return result;
}

QList<Email> EmailStore::emailsForSpamScoringPage(const std::optional<QString> &afterItemId, qint64 limit)
{
    return scoringPage(TrainingTable::spam, afterItemId, limit);
}

QList<Email> EmailStore::emailsForActionScoringPage(const std::optional<QString> &afterItemId, qint64 limit)
{
    return scoringPage(TrainingTable::action, afterItemId, limit);
}

void EmailStore::setScores(TrainingTable table, const QHash<QString, double> &scores,
                           const std::optional<QString> &expectedTrainingRevision)
{
    std::lock_guard lock(m_mutex);
    if (scores.isEmpty())
        return;
    inTransaction([&] {
        // Scores computed against an older training revision are stale.
        const QString kind = table == TrainingTable::spam ? QStringLiteral("spam") : QStringLiteral("action");
        if (expectedTrainingRevision && *expectedTrainingRevision != classifierTrainingRevision(kind))
            return;
        StatementCache statements(m_db.get());
        for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
            if (table == TrainingTable::spam) {
                // Once suspected, a message stays suspected until a verdict.
                statements.run("UPDATE emails SET spam_score = ?, spam_suspected = MAX(spam_suspected, ?) "
                               "WHERE item_id = ? AND spam_label IS NULL",
                               {it.value(), it.value() >= spamSuspicionThreshold ? 1 : 0, it.key()});
            } else {
                statements.run("UPDATE emails SET action_score = ? WHERE item_id = ? AND action_label IS NULL",
                               {it.value(), it.key()});
            }
        }
    });
}

void EmailStore::setSpamScores(const QHash<QString, double> &scores,
                               const std::optional<QString> &expectedTrainingRevision)
{
    setScores(TrainingTable::spam, scores, expectedTrainingRevision);
}

void EmailStore::setActionScores(const QHash<QString, double> &scores,
                                 const std::optional<QString> &expectedTrainingRevision)
{
    setScores(TrainingTable::action, scores, expectedTrainingRevision);
}
