#include "workspace/TeamProjectText.h"

#include <QTextBoundaryFinder>

namespace TeamProjectText {

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool hasNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

} // namespace TeamProjectText
