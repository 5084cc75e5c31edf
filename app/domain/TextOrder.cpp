#include "domain/TextOrder.h"

#include <algorithm>

namespace {

// The code point at `index`, advancing past it. A lone surrogate stands for
// itself.
char32_t nextCodePoint(QStringView text, qsizetype &index)
{
    const char16_t unit = text[index].unicode();
    ++index;
    if (QChar::isHighSurrogate(unit) && index < text.size() && text[index].isLowSurrogate()) {
        const char16_t low = text[index].unicode();
        ++index;
        return QChar::surrogateToUcs4(unit, low);
    }
    return unit;
}

} // namespace

namespace TextOrder {

int compareCodePoints(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t left = nextCodePoint(a, i);
        const char32_t right = nextCodePoint(b, j);
        if (left != right)
            return left < right ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

void sortByCodePoints(QStringList &texts)
{
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return codePointLess(a, b); });
}

} // namespace TextOrder
