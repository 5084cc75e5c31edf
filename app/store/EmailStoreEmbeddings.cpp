// Saving mail embeddings: the space's storage policy, the freshness check
// against the message as it was embedded, the space's dimension lock and the
// training rows' vector snapshots, all in one transaction.
#include "store/EmailStore.h"

#include "store/MailConditions.h"
#include "store/TaskRowValues.h"

#include <algorithm>

using namespace TaskRowValues;

namespace {

StoreError missingLock()
{
    return StoreError::sqlite(QStringLiteral("embedding space is missing its dimension lock"));
}

} // namespace

std::optional<EmbeddingVector> EmailStore::validStoredEmbeddingVector(const SQLValue &dims, const SQLValue &vector,
                                                                      const SQLValue &lockedDims)
{
    const std::optional<qint64> dimension = dims.intValue();
    const std::optional<qint64> locked = lockedDims.intValue();
    if (!dimension || !locked || *dimension != *locked)
        return std::nullopt;
    // Below 2^61 the byte count 4 × dimension cannot overflow.
    if (*dimension <= 0 || *dimension >= (qint64(1) << 61))
        return std::nullopt;
    const std::optional<QByteArray> blob = vector.blobValue();
    if (!blob || blob->size() != *dimension * 4)
        return std::nullopt;
    const EmbeddingVector values = EmbeddingMath::vector(*blob);
    if (values.size() != *dimension)
        return std::nullopt;
    return EmbeddingMath::validatedVector(values);
}

QSet<QString> EmailStore::saveEmbeddings(const QList<EmbeddingInput> &inputs, const EmbeddingProfile &profile)
{
    std::lock_guard lock(m_mutex);
    QList<EmbeddingInput> usable;
    for (const EmbeddingInput &input : inputs) {
        if (std::optional<EmbeddingVector> stored = profile.vectorForStorage(input.vector))
            usable.append({input.snapshot, std::move(*stored)});
    }
    if (usable.isEmpty())
        return {};

    const QDateTime now = m_clock->now();
    return inTransaction([&] {
        // Only messages still as they were embedded: a changed change key or
        // body, a move to the sent side or a blocked sender drops the vector.
        QList<EmbeddingInput> fresh;
        for (const EmbeddingInput &input : std::as_const(usable)) {
            if (!query(QByteArray("SELECT 1 FROM emails WHERE item_id = ? AND COALESCE(change_key, '') = ? "
                                  "AND COALESCE(body, '') = ? AND is_outgoing = 0 AND ")
                           + MailConditions::senderNotBlocked,
                       {input.snapshot.id, input.snapshot.changeKey, input.snapshot.body})
                     .isEmpty())
                fresh.append(input);
        }
        QSet<QString> stored;
        if (fresh.isEmpty())
            return stored;

        QList<EmbeddingVector> vectors;
        for (const EmbeddingInput &input : std::as_const(fresh))
            vectors.append(input.vector);
        lockEmbeddingDimensions(profile, vectors, now);

        for (const EmbeddingInput &input : std::as_const(fresh)) {
            run("INSERT INTO embeddings (email_id, space_id, model, dims, vector, created_at) VALUES (?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(email_id) DO UPDATE SET space_id = excluded.space_id, model = excluded.model, "
                "dims = excluded.dims, vector = excluded.vector, created_at = excluded.created_at",
                {input.snapshot.id, profile.space.rawValue, profile.model, input.vector.size(),
                 EmbeddingMath::data(input.vector), seconds(now)});
            snapshotTrainingVector(TrainingTable::spam, input.snapshot.id);
            snapshotTrainingVector(TrainingTable::action, input.snapshot.id);
            stored.insert(input.snapshot.id);
        }
        return stored;
    });
}

void EmailStore::lockEmbeddingDimensions(const EmbeddingProfile &profile, const QList<EmbeddingVector> &vectors,
                                         const QDateTime &now)
{
    QList<qint64> lengths;
    for (const EmbeddingVector &vector : vectors) {
        if (!lengths.contains(vector.size()))
            lengths.append(vector.size());
    }
    if (lengths.isEmpty())
        return;
    std::sort(lengths.begin(), lengths.end());

    const bool truncates =
        profile.vectorStorage.kind == EmbeddingProfile::VectorStorage::Kind::truncateAndL2Normalize;
    if (lengths.size() > 1) {
        const qint64 expected = truncates ? profile.vectorStorage.dimensions : lengths.first();
        const qint64 actual = *std::find_if(lengths.cbegin(), lengths.cend(),
                                            [expected](qint64 length) { return length != expected; });
        throw EmbeddingDimensionMismatchError(profile.space, expected, actual);
    }
    const qint64 length = lengths.first();
    if (truncates && length != profile.vectorStorage.dimensions)
        throw EmbeddingDimensionMismatchError(profile.space, profile.vectorStorage.dimensions, length);

    if (truncates) {
        // A fixed-dimension space follows its profile; vectors of another
        // dimension leave the space and count as missing again.
        run("INSERT INTO embedding_spaces (space_id, dims, model, created_at, updated_at) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(space_id) DO UPDATE SET dims = excluded.dims, model = excluded.model, "
            "updated_at = excluded.updated_at",
            {profile.space.rawValue, length, profile.model, seconds(now), seconds(now)});
        run("UPDATE embeddings SET space_id = '' WHERE space_id = ? AND dims <> ?", {profile.space.rawValue, length});
    } else {
        // A preserving space keeps the dimension of its first batch for good.
        run("INSERT OR IGNORE INTO embedding_spaces (space_id, dims, model, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?)",
            {profile.space.rawValue, length, profile.model, seconds(now), seconds(now)});
    }

    const Rows lock = query("SELECT dims FROM embedding_spaces WHERE space_id = ?", {profile.space.rawValue});
    if (lock.isEmpty())
        throw missingLock();
    const std::optional<qint64> locked = RowCells::cell(lock.first(), "dims").intValue();
    if (!locked || *locked <= 0)
        throw missingLock();
    if (*locked != length)
        throw EmbeddingDimensionMismatchError(profile.space, *locked, length);
}

void EmailStore::snapshotTrainingVector(TrainingTable table, const QString &itemId)
{
    // The training row keeps the vector even after the message is gone.
    if (table == TrainingTable::spam)
        run("UPDATE spam_training SET space_id = e.space_id, dims = e.dims, vector = e.vector "
            "FROM (SELECT space_id, dims, vector FROM embeddings WHERE email_id = ?1) AS e WHERE item_id = ?1",
            {itemId});
    else
        run("UPDATE action_training SET space_id = e.space_id, dims = e.dims, vector = e.vector "
            "FROM (SELECT space_id, dims, vector FROM embeddings WHERE email_id = ?1) AS e WHERE item_id = ?1",
            {itemId});
}
