#include "domain/UuidText.h"

namespace {

constexpr qsizetype kTextLength = 36;

bool isHyphenPosition(qsizetype index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

namespace UuidText {

QString write(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> read(QStringView text)
{
    // QUuid::fromString also accepts braces and gives the null UUID for bad
    // text, which is itself a valid UUID; check the form first.
    if (text.size() != kTextLength)
        return std::nullopt;
    for (qsizetype i = 0; i < kTextLength; ++i) {
        const bool valid = isHyphenPosition(i) ? text[i] == u'-' : isHexDigit(text[i]);
        if (!valid)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace UuidText
