#pragma once

#include <QtGlobal>

#include <optional>

// The grid arithmetic of the add-on store, scaled by the user's text size.
namespace AddonStoreLayout {

// Width of one tile plus its gap: 276 points at the base text size, else
// 260 × min(factor, 1.4) + 16 (not rounded). Factors missing, not above 0 or
// not above 1 count as the base size.
double tileStep(std::optional<double> textSizeFactor);
// ⌊(availableWidth + 16) ÷ tileStep⌋, at most `addonCount`, at least 1.
int columnCount(double availableWidth, std::optional<double> textSizeFactor, qsizetype addonCount);
// The grid's width inside a reader of `readerWidth`: 48 points of padding
// less, never negative.
double availableWidth(double readerWidth);

} // namespace AddonStoreLayout
