#include "store/SQLValue.h"

#include <cmath>

SQLValue::Kind SQLValue::kind() const
{
    switch (m_value.index()) {
    case 1:
        return Kind::text;
    case 2:
        return Kind::real;
    case 3:
        return Kind::integer;
    case 4:
        return Kind::blob;
    default:
        return Kind::null;
    }
}

std::optional<qint64> SQLValue::intValue() const
{
    if (const auto *integer = std::get_if<qint64>(&m_value))
        return *integer;
    if (const auto *real = std::get_if<double>(&m_value)) {
        const double truncated = std::trunc(*real);
        // 2^63 is exactly representable; anything at or beyond it (or NaN)
        // has no 64-bit value.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(truncated) || truncated >= limit || truncated < -limit)
            return std::nullopt;
        return static_cast<qint64>(truncated);
    }
    return std::nullopt;
}

std::optional<QString> SQLValue::textValue() const
{
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    return std::nullopt;
}

std::optional<QByteArray> SQLValue::blobValue() const
{
    if (const auto *blob = std::get_if<QByteArray>(&m_value))
        return *blob;
    return std::nullopt;
}

std::optional<double> SQLValue::realValue() const
{
    if (const auto *real = std::get_if<double>(&m_value))
        return *real;
    if (const auto *integer = std::get_if<qint64>(&m_value))
        return double(*integer);
    return std::nullopt;
}
