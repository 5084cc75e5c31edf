#pragma once

#include <QColor>

// The window background of the root content and the launch view, chosen from
// the stored appearance each time it is drawn: sepia's own background, pure
// white in high contrast, the standard window background otherwise.
namespace WindowBackground {

QColor current();

} // namespace WindowBackground
