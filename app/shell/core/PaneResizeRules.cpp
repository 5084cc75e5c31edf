#include "shell/core/PaneResizeRules.h"

#include <algorithm>
#include <cmath>

double PaneWidthRange::clamped(double width) const
{
    if (!std::isfinite(width))
        return lower;
    return std::clamp(width, lower, upper);
}

namespace PaneResizeRules {

double dragged(double startWidth, double translation, double direction, const PaneWidthRange &range)
{
    return range.clamped(startWidth + translation * direction);
}

double adjusted(double width, double delta, const PaneWidthRange &range)
{
    return range.clamped(range.clamped(width) + delta);
}

double arrowStep(ArrowKey key, double direction)
{
    switch (key) {
    case ArrowKey::left:
        return -step * direction;
    case ArrowKey::right:
        return step * direction;
    case ArrowKey::up:
        return step;
    case ArrowKey::down:
        return -step;
    }
    return 0;
}

QString accessibilityValue(double width, const PaneWidthRange &range)
{
    const auto whole = static_cast<long long>(std::trunc(range.clamped(width)));
    return QString::number(whole) + QStringLiteral(" points");
}

} // namespace PaneResizeRules
