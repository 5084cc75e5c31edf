#include "design/DesignColor.h"

#include <algorithm>
#include <cmath>

Rgba Rgba::withOpacity(double opacity) const
{
    Rgba result = *this;
    result.alpha = std::clamp(alpha * opacity, 0.0, 1.0);
    return result;
}

QString Rgba::hexName() const
{
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

Rgba Rgba::over(const Rgba &background) const
{
    const auto mix = [this](int top, int bottom) {
        return int(std::lround(top * alpha + bottom * (1.0 - alpha)));
    };
    return Rgba{mix(red, background.red), mix(green, background.green), mix(blue, background.blue), 1.0};
}
