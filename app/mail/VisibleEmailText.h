#pragma once

#include <QString>

// What a reader of a rendered mail body sees. Hidden elements, scripts,
// styles and invisible characters are left out so that they reach neither the
// plain-text body of a message nor a language model. Pure functions, safe on
// any thread.
namespace VisibleEmailText {

// The visible text of an HTML body, with white space tidied: spaces and tabs
// collapsed within each line, no leading or doubled blank lines. A body that
// does not parse to a document with a root element has its tags stripped
// instead.
QString visibleText(const QString &html);

// `text` without invisible and direction-control characters; line and
// paragraph separators become line feeds. A text holding none of them is
// returned as it is.
QString strippingInvisibleCharacters(const QString &text);

// The steps behind visibleText, open to their tests.
// Spaces and tabs collapsed to one space within each line and trimmed at its
// ends; no blank line at the start or end and never two in a row. A carriage
// return before a line feed keeps the two from ending a line.
QString cleanedWhitespace(const QString &text);
// The fallback for a body that does not parse: every tag removed (a closing
// ">" leaves a space; an unclosed "<" drops the rest) and only &nbsp;, &lt;,
// &gt;, &quot;, &#39; and &amp; decoded, in one pass each.
QString strippedTags(const QString &html);

} // namespace VisibleEmailText
