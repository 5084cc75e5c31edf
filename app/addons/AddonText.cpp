#include "addons/AddonText.h"

#include <QUrl>

namespace {

template<typename Predicate>
bool anyScalar(QStringView text, Predicate predicate)
{
    for (const char32_t scalar : text.toUcs4()) {
        if (predicate(scalar))
            return true;
    }
    return false;
}

bool isHexDigit(char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

} // namespace

namespace AddonText {

bool isWhitespace(char32_t scalar)
{
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85)
        return true;
    switch (QChar::category(scalar)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool isControlOrFormat(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString trimmed(QStringView text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isWhitespace(scalars.at(begin)))
        ++begin;
    while (end > begin && isWhitespace(scalars.at(end - 1)))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()) + begin, end - begin);
}

bool containsWhitespace(QStringView text)
{
    return anyScalar(text, isWhitespace);
}

bool containsControlOrFormat(QStringView text)
{
    return anyScalar(text, isControlOrFormat);
}

qsizetype scalarCount(QStringView text)
{
    return text.toUcs4().size();
}

bool isWebAddress(const QString &trimmedText)
{
    if (trimmedText.isEmpty() || containsWhitespace(trimmedText) || containsControlOrFormat(trimmedText))
        return false;
    const QByteArray bytes = trimmedText.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%')
            continue;
        if (i + 2 >= bytes.size() || !isHexDigit(bytes.at(i + 1)) || !isHexDigit(bytes.at(i + 2)))
            return false;
    }
    const QUrl url(trimmedText, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // An authority with user information ("user@" or "user:password@") is
    // refused even when the user name is empty.
    if (!url.userName().isEmpty() || !url.password().isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return false;
    return !url.host().isEmpty();
}

} // namespace AddonText
