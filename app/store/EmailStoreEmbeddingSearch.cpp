// Reading the mail embeddings: index coverage, mail still without a vector,
// the brute-force similarity search, vectors by message and the vectors of
// mail the user confirmed as tasks. Every reader joins the space's dimension
// lock and checks each stored vector before using it.
#include "store/EmailStore.h"

#include "store/MailConditions.h"
#include "store/SqlLists.h"
#include "store/TaskRowValues.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TaskRowValues;

namespace {

// A row of the space (?1) that its lock accepts, in the SQL-side form the
// counting readers use.
constexpr char wellFormedVector[] =
    "EXISTS (SELECT 1 FROM embeddings e JOIN embedding_spaces s ON s.space_id = e.space_id AND s.dims = e.dims "
    "WHERE e.email_id = emails.item_id AND e.space_id = ?1 AND e.dims > 0 AND typeof(e.vector) = 'blob' "
    "AND length(e.vector) = e.dims * 4)";

// The space's (?1) vectors of mail from senders who are not blocked.
constexpr char lockedVectors[] =
    "SELECT e.email_id AS email_id, e.dims AS dims, e.vector AS vector, s.dims AS locked_dims FROM embeddings e "
    "JOIN embedding_spaces s ON s.space_id = e.space_id AND s.dims = e.dims "
    "JOIN emails ON emails.item_id = e.email_id WHERE e.space_id = ?1 AND ";

// Higher similarity first; equal similarities by the smaller id.
bool betterMatch(const EmailStore::SemanticMatch &a, const EmailStore::SemanticMatch &b)
{
    if (a.similarity != b.similarity)
        return a.similarity > b.similarity;
    return a.id < b.id;
}

// The buffer reserved up front; a larger limit grows it as matches arrive.
constexpr qint64 reservedMatches = 4096;

} // namespace

EmailStore::EmbeddingCoverage EmailStore::embeddingCoverage(const EmbeddingSpaceIdentity &space,
                                                            const QDateTime &receivedSince)
{
    std::lock_guard lock(m_mutex);
    const Row row = query(QByteArray("SELECT COUNT(*) AS total, SUM(CASE WHEN ") + wellFormedVector
                              + " THEN 1 ELSE 0 END) AS indexed FROM emails "
                                "WHERE is_outgoing = 0 AND date_received >= ?2 AND "
                              + MailConditions::senderNotBlocked,
                          {space.rawValue, seconds(receivedSince)})
                        .value(0);
    return {integer(row, "indexed").value_or(0), integer(row, "total").value_or(0)};
}

QList<Email> EmailStore::emailsNeedingEmbeddings(const EmbeddingSpaceIdentity &space, const QDateTime &receivedSince,
                                                 qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    QList<Email> result;
    for (const Row &row : query(QByteArray("SELECT * FROM emails WHERE is_outgoing = 0 AND date_received >= ?2 AND ")
                                    + MailConditions::senderNotBlocked + " AND NOT " + wellFormedVector
                                    + " ORDER BY date_received DESC LIMIT ?3",
                                {space.rawValue, seconds(receivedSince), limit}))
        result.append(email(row));
    return result;
}

QList<EmailStore::SemanticMatch> EmailStore::semanticMatches(const EmbeddingVector &query,
                                                             const EmbeddingSpaceIdentity &space, qint64 limit,
                                                             double threshold,
                                                             const CancellationToken *cancellation)
{
    std::lock_guard lock(m_mutex);
    throwIfCancelled(cancellation);
    if (limit < 1 || !EmbeddingMath::validatedVector(query))
        return {};

    // Rows are stepped one at a time, never held: memory stays bounded by
    // `limit` whatever the size of the index.
    Statement statement = prepare(QByteArray(lockedVectors) + MailConditions::senderNotBlocked, {space.rawValue});
    std::vector<SemanticMatch> best; // a heap whose front is the worst match held
    best.reserve(size_t(std::min(limit, reservedMatches)));
    throwIfCancelled(cancellation);

    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            throw StoreError::sqlite(errorMessage(m_db.get()));
        const Row row = readRow(statement);
        const std::optional<QString> id = RowCells::optionalText(row, "email_id");
        if (id) {
            if (const std::optional<EmbeddingVector> vector = validStoredEmbeddingVector(
                    RowCells::cell(row, "dims"), RowCells::cell(row, "vector"), RowCells::cell(row, "locked_dims"))) {
                const double similarity = EmbeddingMath::cosineSimilarity(query, *vector);
                if (std::isfinite(similarity) && similarity >= threshold) {
                    SemanticMatch match{*id, similarity};
                    if (qint64(best.size()) < limit) {
                        best.push_back(std::move(match));
                        std::push_heap(best.begin(), best.end(), betterMatch);
                    } else if (betterMatch(match, best.front())) {
                        std::pop_heap(best.begin(), best.end(), betterMatch);
                        best.back() = std::move(match);
                        std::push_heap(best.begin(), best.end(), betterMatch);
                    }
                }
            }
        }
        throwIfCancelled(cancellation);
    }

    std::sort(best.begin(), best.end(), betterMatch);
    return QList<SemanticMatch>(best.begin(), best.end());
}

QHash<QString, EmbeddingVector> EmailStore::embeddingVectors(const QStringList &ids,
                                                              const EmbeddingSpaceIdentity &space)
{
    std::lock_guard lock(m_mutex);
    QHash<QString, EmbeddingVector> vectors;
    for (const QStringList &chunk : SqlLists::chunked(ids, identifierChunkSize)) {
        Parameters values{space.rawValue};
        for (const QString &id : chunk)
            values.append(id);
        for (const Row &row :
             this->query(QByteArray(lockedVectors) + MailConditions::senderNotBlocked + " AND e.email_id IN ("
                             + SqlLists::placeholders(chunk.size()) + ")",
                         values)) {
            if (const std::optional<EmbeddingVector> vector = validStoredEmbeddingVector(
                    RowCells::cell(row, "dims"), RowCells::cell(row, "vector"), RowCells::cell(row, "locked_dims")))
                vectors.insert(RowCells::text(row, "email_id"), *vector);
        }
    }
    return vectors;
}

QList<EmbeddingVector> EmailStore::positiveExampleVectors(const EmbeddingSpaceIdentity &space, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    // A confirmation counts while it is not reversed and no later,
    // unreversed negative reaction concerns the same task (a row without a
    // task stands for its mail).
    static constexpr char confirmedAsTask[] =
        " AND EXISTS (SELECT 1 FROM todo_feedback f WHERE f.email_id = e.email_id "
        "AND f.event IN ('confirmed', 'completed', 'priority_raised') "
        "AND NOT EXISTS (SELECT 1 FROM todo_feedback_reversals r WHERE r.feedback_id = f.id) "
        "AND NOT EXISTS (SELECT 1 FROM todo_feedback later WHERE later.id > f.id "
        "AND COALESCE(later.todo_id, 'mail:' || later.email_id) = COALESCE(f.todo_id, 'mail:' || f.email_id) "
        "AND later.event IN ('not_todo', 'dismissed', 'priority_lowered') "
        "AND NOT EXISTS (SELECT 1 FROM todo_feedback_reversals r2 WHERE r2.feedback_id = later.id)))";
    QList<EmbeddingVector> vectors;
    for (const Row &row : query(QByteArray(lockedVectors) + MailConditions::senderNotBlocked + confirmedAsTask
                                    + " ORDER BY e.created_at DESC LIMIT ?2",
                                {space.rawValue, limit})) {
        if (const std::optional<EmbeddingVector> vector = validStoredEmbeddingVector(
                RowCells::cell(row, "dims"), RowCells::cell(row, "vector"), RowCells::cell(row, "locked_dims")))
            vectors.append(*vector);
    }
    return vectors;
}
