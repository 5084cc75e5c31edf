#include "design/views/Theme.h"

#include "design/DesignContext.h"
#include "platform/DesktopAppearance.h"

#include <QApplication>
#include <QFontDatabase>

#include <cmath>

namespace Theme {

QColor toQColor(const Rgba &colour)
{
    QColor result(colour.red, colour.green, colour.blue);
    result.setAlphaF(float(colour.alpha));
    return result;
}

WindowLook currentLook()
{
    return windowLook(AppAppearances::stored(), DesktopAppearance::shared().colorScheme());
}

QColor color(const DynamicColor &colour)
{
    return toQColor(colour.resolved(currentLook()));
}

QFont font(double points, QFont::Weight weight, FontDesign design)
{
    QFont result = design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                    : QApplication::font();
    result.setPixelSize(std::max(1, int(std::lround(points))));
    result.setWeight(weight);
    return result;
}

QFont font(Typo style, QFont::Weight weight, FontDesign design)
{
    return font(points(style), weight, design);
}

} // namespace Theme
