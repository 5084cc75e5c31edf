#pragma once

#include <QString>

namespace TextTrim {

// `text` without leading and trailing spaces and tabs. Unlike
// QString::trimmed it keeps line breaks and other white space, which the
// callers treat as content.
inline QString spacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace TextTrim
