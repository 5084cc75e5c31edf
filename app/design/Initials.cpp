#include "design/Initials.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

// The first `count` grapheme clusters of `text`.
QString leadingCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

bool startsWithLetter(const QString &piece)
{
    const char32_t first = piece.at(0).isHighSurrogate() && piece.size() > 1
                               ? QChar::surrogateToUcs4(piece.at(0), piece.at(1))
                               : piece.at(0).unicode();
    return QChar::isLetter(first);
}

QStringList whitespaceSeparatedPieces(const QString &name)
{
    QStringList pieces;
    QString current;
    for (const QChar character : name) {
        if (character.isSpace()) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(character);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

} // namespace

namespace Initials {

QString from(const QString &name)
{
    QStringList words;
    for (const QString &piece : whitespaceSeparatedPieces(name)) {
        if (startsWithLetter(piece))
            words.append(piece);
    }

    QString result;
    if (words.isEmpty())
        result = leadingCharacters(name, 2);
    else if (words.size() == 1)
        result = leadingCharacters(words.first(), 2);
    else
        result = leadingCharacters(words.first(), 1) + leadingCharacters(words.last(), 1);
    return result.toUpper();
}

} // namespace Initials
