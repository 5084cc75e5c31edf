#pragma once

#include <QString>
#include <QStringView>

// Text rules shared by add-on records (identifiers, talks, lab links).
// Whitespace is Unicode's space, line and paragraph separators (categories
// Zs, Zl, Zp) plus U+0009 to U+000D and U+0085; control characters are the
// categories Cc and Cf. Lengths count Unicode scalar values.
namespace AddonText {

bool isWhitespace(char32_t scalar);
bool isControlOrFormat(char32_t scalar);

// Whitespace removed from both ends.
QString trimmed(QStringView text);
bool containsWhitespace(QStringView text);
bool containsControlOrFormat(QStringView text);
qsizetype scalarCount(QStringView text);

// An http or https address with a host and without user name or password,
// given already trimmed; "%" must start a two-digit hexadecimal escape.
bool isWebAddress(const QString &trimmedText);

} // namespace AddonText
