#include "addons/AddonStoreLayout.h"

#include <algorithm>
#include <cmath>

namespace AddonStoreLayout {

double tileStep(std::optional<double> textSizeFactor)
{
    if (!textSizeFactor || *textSizeFactor <= 1.0)
        return 276.0;
    return 260.0 * std::min(*textSizeFactor, 1.4) + 16.0;
}

int columnCount(double availableWidth, std::optional<double> textSizeFactor, qsizetype addonCount)
{
    const double columns = std::floor((availableWidth + 16.0) / tileStep(textSizeFactor));
    const double limited = std::min(columns, static_cast<double>(addonCount));
    return std::max(1, static_cast<int>(limited));
}

double availableWidth(double readerWidth)
{
    return std::max(0.0, readerWidth - 48.0);
}

} // namespace AddonStoreLayout
