#pragma once

#include <QString>

namespace Initials {

// Up to two upper-case initials for a person's or an account's name: the first
// letters of the first and last words that start with a letter, or the first
// two characters when only one such word (or none) exists. Characters are
// user-perceived characters (grapheme clusters).
QString from(const QString &name);

} // namespace Initials
