#pragma once

#include <QString>

// Full Unicode case folding (CaseFolding.txt statuses C and F): like
// QString::toCaseFolded, which applies only the one-to-one foldings, but
// with the expanding ones too ("ß" and "ẞ" fold to "ss", "ﬁ" to "fi"), so
// that texts differing only in letter case compare equal. Accents and widths
// are kept.
QString fullCaseFolded(const QString &text);
