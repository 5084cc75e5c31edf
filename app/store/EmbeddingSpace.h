#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

// The vector-space types the embedding and classifier stores share: which
// space a vector belongs to, how a raw model vector becomes the stored one,
// and the vector arithmetic both sides use. Vectors of different spaces are
// never mixed: every reader and writer keys them by the space's text.

using EmbeddingVector = QList<float>;

// One exact vector space; vectors of two spaces are never compared.
struct EmbeddingSpaceIdentity
{
    QString rawValue;

    bool operator==(const EmbeddingSpaceIdentity &) const = default;
};

inline size_t qHash(const EmbeddingSpaceIdentity &space, size_t seed = 0) noexcept
{
    return qHash(space.rawValue, seed);
}

// How the vectors of one space are made and stored.
struct EmbeddingProfile
{
    enum class QueryEncoding { plain, qwenRetrieval };

    // `truncateAndL2Normalize` keeps the first `dimensions` values scaled to
    // unit length; `preserve` keeps the model's vector as it is.
    struct VectorStorage
    {
        enum class Kind { truncateAndL2Normalize, preserve };
        Kind kind = Kind::preserve;
        qint64 dimensions = 0; // truncateAndL2Normalize only

        static VectorStorage preserve() { return {Kind::preserve, 0}; }
        static VectorStorage truncateAndL2Normalize(qint64 dimensions) { return {Kind::truncateAndL2Normalize, dimensions}; }

        bool operator==(const VectorStorage &) const = default;
    };

    EmbeddingSpaceIdentity space;
    QString model;
    std::optional<qint64> expectedNativeDimensions;
    QueryEncoding queryEncoding = QueryEncoding::plain;
    VectorStorage vectorStorage;

    // The vector as this profile stores it; none when it is unusable.
    std::optional<EmbeddingVector> vectorForStorage(const EmbeddingVector &raw) const;

    bool operator==(const EmbeddingProfile &) const = default;
};

namespace EmbeddingMath {

// The vector when it is non-empty, every value is finite and the sum of the
// squares (in double precision) is finite and above 0; none otherwise.
std::optional<EmbeddingVector> validatedVector(const EmbeddingVector &vector);
// The first `storedDimensions` values divided by their Euclidean norm; none
// when the dimension is not positive, the vector is shorter or invalid, or the
// norm or a result is zero or not finite.
std::optional<EmbeddingVector> truncatedAndL2NormalizedVector(const EmbeddingVector &vector, qint64 storedDimensions);
// 4-byte IEEE 754 single-precision values, little-endian, no header.
QByteArray data(const EmbeddingVector &vector);
// The inverse of data(); a length that is not a multiple of 4 gives an empty
// vector.
EmbeddingVector vector(const QByteArray &data);
// Dot product over the product of the norms, in double precision; 0 when the
// lengths differ, a vector is empty or a norm is 0.
double cosineSimilarity(const EmbeddingVector &a, const EmbeddingVector &b);

} // namespace EmbeddingMath

// A batch of vectors does not have the one length its space is locked to.
class EmbeddingDimensionMismatchError : public std::exception
{
public:
    EmbeddingDimensionMismatchError(EmbeddingSpaceIdentity space, qint64 expected, qint64 actual);

    EmbeddingSpaceIdentity space() const { return m_space; }
    qint64 expected() const { return m_expected; }
    qint64 actual() const { return m_actual; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const EmbeddingDimensionMismatchError &other) const
    {
        return m_space == other.m_space && m_expected == other.m_expected && m_actual == other.m_actual;
    }

private:
    EmbeddingSpaceIdentity m_space;
    qint64 m_expected = 0;
    qint64 m_actual = 0;
    QByteArray m_what;
};
