#pragma once

#include <QString>

#include <optional>

// The identity the root view gives the main interface: a change of the text
// size or of the theme builds the whole interface again, so every view picks
// up the new fonts and colours at once.
namespace MainInterfaceIdentity {

// The stored "textSizeScale" as the interface counts it: a missing value or
// one not above 0 is 1.0; otherwise clamped to 1.0 … 1.4.
double effectiveScale(std::optional<double> stored);

// The shortest decimal text of the scale, always with a fraction: "1.0",
// "1.25", "1.4".
QString scaleText(double scale);

// "<scale>-<theme generation>", for example "1.0-standard".
QString identity(std::optional<double> storedScale, const QString &themeGeneration);

} // namespace MainInterfaceIdentity
