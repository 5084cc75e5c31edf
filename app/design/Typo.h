#pragma once

#include "platform/UserDefaults.h"

#include <QList>

#include <optional>

// The nine text styles every text is sized from. The raw value is the base
// size in points; views ask `points(style)` for the size at the user's text
// size and never write a literal size.
enum class Typo {
    micro,      // 10
    meta,       // 11
    body,       // 12
    bodyLarge,  // 13
    section,    // 15
    title,      // 17
    titleLarge, // 22
    display,    // 28
    hero,       // 54
};

double toRaw(Typo style);
// The style whose base size is exactly `baseSize`; none for any other size.
std::optional<Typo> typoFromRaw(double baseSize);
QList<Typo> allTypos();

namespace TextSizeScale {

inline const QString kDefaultsKey = QStringLiteral("textSizeScale");

// The factor for a stored value: 1 unless the value is above 1 (a missing
// value counts as 0), at most 1.4. Text is never made smaller than the base.
double factor(std::optional<double> storedValue);
double storedFactor(const UserDefaults &defaults);
double storedFactor();

// A base size scaled by the factor and rounded to whole points, halves away
// from zero.
int scaled(double baseSize, double factor);

} // namespace TextSizeScale

// The current point size of a style, read from the stored factor each call.
int points(Typo style, double factor);
int points(Typo style);
