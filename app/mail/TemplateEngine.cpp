#include "mail/TemplateEngine.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

QString localPartOf(const QString &input)
{
    const QStringList pieces = input.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? input : pieces.first();
}

// Lower-case title words with their letters only: "Dipl.-Ing." is "dipling".
const QSet<QString> &templateTitleTokens()
{
    static const QSet<QString> tokens{
        QStringLiteral("dr"),   QStringLiteral("prof"),   QStringLiteral("profdr"), QStringLiteral("pd"),
        QStringLiteral("med"),  QStringLiteral("phd"),    QStringLiteral("msc"),    QStringLiteral("bsc"),
        QStringLiteral("mba"),  QStringLiteral("dipling"), QStringLiteral("dring"), QStringLiteral("mr"),
        QStringLiteral("mrs"),  QStringLiteral("ms"),     QStringLiteral("mx"),     QStringLiteral("herr"),
        QStringLiteral("frau"), QStringLiteral("hr"),     QStringLiteral("fr"),
    };
    return tokens;
}

QString lettersOnly(const QString &word)
{
    QString letters;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const bool pair = word.at(i).isHighSurrogate() && i + 1 < word.size() && word.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(word.at(i), word.at(i + 1)) : word.at(i).unicode();
        if (QChar::isLetter(code))
            letters.append(word.sliced(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return letters;
}

// Drops leading title words; the last word always stays.
QString stripTitles(const QString &text)
{
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    while (words.size() > 1 && templateTitleTokens().contains(lettersOnly(words.first().toLower())))
        words.removeFirst();
    return words.join(u' ');
}

QString trimmedOfQuotes(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    while (start < end && isQuote(text.at(start)))
        ++start;
    while (end > start && isQuote(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

QString trimmedOfHorizontalSpace(const QString &text)
{
    const auto isHorizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontal(text.at(start)))
        ++start;
    while (end > start && isHorizontal(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

TemplateEngine::NameParts TemplateEngine::senderNameParts(const QString &displayName, const QString &email)
{
    const QString display = trimmedOfQuotes(displayName.trimmed());
    QString name;
    if (display.isEmpty())
        name = nameFromLocalPart(email);
    else if (display.contains(u'@'))
        name = nameFromLocalPart(display);
    else
        name = display;
    if (name.isEmpty())
        return {};

    const qsizetype comma = name.indexOf(u',');
    if (comma < 0) {
        const QStringList words = stripTitles(name).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return {};
        return {words.first(), words.last(), words.join(u' ')};
    }
    NameParts parts;
    parts.last = trimmedOfHorizontalSpace(name.left(comma));
    parts.first = stripTitles(name.sliced(comma + 1));
    QStringList present;
    for (const QString &part : {parts.first, parts.last})
        if (!part.isEmpty())
            present.append(part);
    parts.full = present.isEmpty() ? name : present.join(u' ');
    return parts;
}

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
