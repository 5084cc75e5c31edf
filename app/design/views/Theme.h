#pragma once

#include "design/ColorTokens.h"
#include "design/DesignColor.h"
#include "design/Typo.h"

#include <QColor>
#include <QFont>

// Turning design values into what Qt paints with: colours resolved for the
// current window look, and the system font at a style's size. Sizes are
// points used as device-independent pixels.
namespace Theme {

enum class FontDesign { standard, monospaced };

QColor toQColor(const Rgba &colour);

// The look every window takes now: from the stored appearance and the
// desktop's colour scheme.
WindowLook currentLook();

// A token colour resolved for the current look.
QColor color(const DynamicColor &colour);
inline QColor color(ColorToken token)
{
    return color(Color::resolve(token));
}

// The system font at a size in points (device-independent pixels).
QFont font(double points, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);
// The system font at a text style's current size.
QFont font(Typo style, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

} // namespace Theme
