#pragma once

#include <QString>

// The arithmetic of a pane divider: every width it writes lies within the
// allowed range, except the double-click's default width, written as given.
struct PaneWidthRange
{
    double lower = 0;
    double upper = 0;

    double clamped(double width) const;
};

namespace PaneResizeRules {

// Arrow keys and the accessibility adjust action move by this many points.
inline constexpr double step = 16;

// The width for a drag that began at `startWidth` and has moved
// `translation` points horizontally: start + translation × direction,
// clamped. Every change starts again from the start width, so dragging past
// a bound and back leaves no drift.
double dragged(double startWidth, double translation, double direction, const PaneWidthRange &range);

// The current width plus `delta`, clamped (a non-finite width counts as the
// lower bound).
double adjusted(double width, double delta, const PaneWidthRange &range);

// The step of an arrow key: left −16 × direction, right +16 × direction, up
// +16, down −16.
enum class ArrowKey { left, right, up, down };
double arrowStep(ArrowKey key, double direction);

// The accessibility value: the clamped width without its fraction, then
// " points" ("412 points").
QString accessibilityValue(double width, const PaneWidthRange &range);

inline const QString accessibilityHint =
    QStringLiteral("Use arrow keys or VoiceOver Adjust Value. Double-click restores the default width.");

} // namespace PaneResizeRules
