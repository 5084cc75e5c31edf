#pragma once

class QWidget;

// Whether the space a widget belongs to is the one on screen. The space area
// marks the root widget of every built space; a widget outside any space
// reads true. Spaces use it to hold back work that only matters on screen.
namespace SpaceActivity {

void setActive(QWidget *spaceRoot, bool active);
bool isActive(const QWidget *widget);

} // namespace SpaceActivity
