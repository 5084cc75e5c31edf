#include "shell/views/WindowBackground.h"

#include "design/AppAppearance.h"
#include "design/ColorTokens.h"
#include "design/views/Theme.h"

namespace WindowBackground {

QColor current()
{
    switch (AppAppearances::stored()) {
    case AppAppearance::sepia:
        return Theme::color(BaseColor::sepiaWindowBg);
    case AppAppearance::highContrast:
        return QColor::fromRgbF(1, 1, 1, 1);
    case AppAppearance::system:
    case AppAppearance::light:
    case AppAppearance::dark:
        break;
    }
    return Theme::color(BaseColor::stdWindowBg);
}

} // namespace WindowBackground
