#pragma once

#include "design/AppAppearance.h"

#include <QObject>

#include <functional>

class QWidget;

namespace DesignWidget {

// Whether the stored appearance is high contrast, read now.
inline bool isHighContrast()
{
    return AppAppearances::stored() == AppAppearance::highContrast;
}

// Calls `refresh` on `widget` whenever the design settings change (appearance,
// palettes, text size); the connection ends with the widget.
void followTheme(QWidget *widget, std::function<void()> refresh);

} // namespace DesignWidget
