#include "collab/TeamHybridClock.h"

namespace {

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLowerHexDigit(QChar c)
{
    return isDecimalDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool isPrintableAsciiWithoutSpace(QChar c)
{
    return c.unicode() >= 0x21 && c.unicode() <= 0x7E;
}

} // namespace

std::optional<QString> TeamHybridClock::validated(const std::optional<QString> &value)
{
    if (!value || value->size() <= kPrefixLength)
        return std::nullopt;
    const QString &text = *value;
    // Every accepted character is ASCII, so UTF-16 units, characters and
    // UTF-8 bytes count the same; a non-ASCII text fails below anyway.
    if (text.size() > kMaxUtf8Bytes)
        return std::nullopt;
    for (qsizetype i = 0; i < 13; ++i) {
        if (!isDecimalDigit(text.at(i)))
            return std::nullopt;
    }
    if (text.at(13) != QLatin1Char('-') || text.at(18) != QLatin1Char('-'))
        return std::nullopt;
    for (qsizetype i = 14; i < 18; ++i) {
        if (!isLowerHexDigit(text.at(i)))
            return std::nullopt;
    }
    for (qsizetype i = kPrefixLength; i < text.size(); ++i) {
        if (!isPrintableAsciiWithoutSpace(text.at(i)))
            return std::nullopt;
    }
    return text;
}

std::optional<QString> TeamHybridClock::validated(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return validated(std::optional<QString>(value.toString()));
}

QString TeamHybridClock::devicePart(const QString &stamp)
{
    return stamp.size() > kPrefixLength ? stamp.mid(kPrefixLength) : QString();
}
