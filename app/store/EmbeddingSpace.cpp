#include "store/EmbeddingSpace.h"

#include "domain/Localized.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

std::optional<EmbeddingVector> EmbeddingProfile::vectorForStorage(const EmbeddingVector &raw) const
{
    switch (vectorStorage.kind) {
    case VectorStorage::Kind::truncateAndL2Normalize:
        return EmbeddingMath::truncatedAndL2NormalizedVector(raw, vectorStorage.dimensions);
    case VectorStorage::Kind::preserve:
        break;
    }
    return EmbeddingMath::validatedVector(raw);
}

namespace EmbeddingMath {

namespace {

double sumOfSquares(const float *values, qsizetype count)
{
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(values[i]) * double(values[i]);
    return sum;
}

} // namespace

std::optional<EmbeddingVector> validatedVector(const EmbeddingVector &vector)
{
    if (vector.isEmpty())
        return std::nullopt;
    for (const float value : vector) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    const double sum = sumOfSquares(vector.constData(), vector.size());
    if (!std::isfinite(sum) || sum <= 0.0)
        return std::nullopt;
    return vector;
}

std::optional<EmbeddingVector> truncatedAndL2NormalizedVector(const EmbeddingVector &vector, qint64 storedDimensions)
{
    if (storedDimensions <= 0 || vector.size() < storedDimensions || !validatedVector(vector))
        return std::nullopt;
    const double norm = std::sqrt(sumOfSquares(vector.constData(), qsizetype(storedDimensions)));
    if (!std::isfinite(norm) || norm == 0.0)
        return std::nullopt;
    EmbeddingVector result;
    result.reserve(qsizetype(storedDimensions));
    for (qsizetype i = 0; i < storedDimensions; ++i) {
        const float value = float(double(vector[i]) / norm);
        if (!std::isfinite(value))
            return std::nullopt;
        result.append(value);
    }
    return result;
}

QByteArray data(const EmbeddingVector &vector)
{
    QByteArray bytes(vector.size() * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < vector.size(); ++i) {
        quint32 bits = 0;
        std::memcpy(&bits, &vector[i], sizeof bits);
        qToLittleEndian(bits, bytes.data() + i * 4);
    }
    return bytes;
}

EmbeddingVector vector(const QByteArray &data)
{
    if (data.isEmpty() || data.size() % 4 != 0)
        return {};
    EmbeddingVector values;
    values.reserve(data.size() / 4);
    for (qsizetype offset = 0; offset < data.size(); offset += 4) {
        const quint32 bits = qFromLittleEndian<quint32>(data.constData() + offset);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.append(value);
    }
    return values;
}

double cosineSimilarity(const EmbeddingVector &a, const EmbeddingVector &b)
{
    if (a.isEmpty() || a.size() != b.size())
        return 0.0;
    double dot = 0.0;
    double normA = 0.0;
    double normB = 0.0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        dot += double(a[i]) * double(b[i]);
        normA += double(a[i]) * double(a[i]);
        normB += double(b[i]) * double(b[i]);
    }
    if (!(normA > 0.0) || !(normB > 0.0))
        return 0.0;
    return dot / (std::sqrt(normA) * std::sqrt(normB));
}

} // namespace EmbeddingMath

EmbeddingDimensionMismatchError::EmbeddingDimensionMismatchError(EmbeddingSpaceIdentity space, qint64 expected,
                                                                 qint64 actual)
    : m_space(std::move(space)), m_expected(expected), m_actual(actual), m_what(localizedDescription().toUtf8())
{
}

QString EmbeddingDimensionMismatchError::localizedDescription() const
{
    return localizedFormat(QStringLiteral("The embedding provider returned %@ dimensions, but this index is locked "
                                          "to %@. Re-select the embedding model before rebuilding the index."),
                           {QString::number(m_actual), QString::number(m_expected)});
}
