#pragma once

#include "domain/AppMode.h"

#include <QString>

class AppState;
class QWidget;

// Builds the view of a space. The add-ons space is the add-on store; every
// space whose screens this version does not have yet shows an empty state
// that says so, with the space's own symbol and title.
namespace SpaceViewFactory {

QWidget *create(AppMode mode, AppState &state, QWidget *parent);

// "<Title> is not available in this version yet."
QString unavailableText(AppMode mode);

} // namespace SpaceViewFactory
