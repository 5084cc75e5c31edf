#include "mail/TemplateEngine.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString localPartOf(const QString &input)
{
    const QStringList pieces = input.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? input : pieces.first();
}

} // namespace

QString TemplateEngine::nameFromLocalPart(const QString &input)
{
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    QStringList words;
    for (QString piece : localPartOf(input).split(separators, Qt::SkipEmptyParts)) {
        // Upper-casing one character may give several (ß gives SS).
        const qsizetype firstLength = piece.at(0).isHighSurrogate() && piece.size() > 1 ? 2 : 1;
        piece.replace(0, firstLength, piece.left(firstLength).toUpper());
        words.append(piece);
    }
    return words.join(u' ');
}

QString TemplateEngine::ownerName(const QString &address)
{
    const QString localPart = localPartOf(address);
    if (localPart.isEmpty())
        return QString();
    for (qsizetype i = 0; i < localPart.size(); ++i) {
        const char32_t code = localPart.at(i).isHighSurrogate() && i + 1 < localPart.size()
                                  ? QChar::surrogateToUcs4(localPart.at(i), localPart.at(i + 1))
                                  : localPart.at(i).unicode();
        if (QChar::isNumber(code))
            return QString();
        if (code > 0xFFFF)
            ++i;
    }
    return nameFromLocalPart(localPart);
}
