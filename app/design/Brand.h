#pragma once

#include "design/DesignColor.h"
#include "design/DesignContext.h"

// The brand colours: a warm amber on paper white. In high contrast the amber
// follows the chosen accent palette.
namespace Brand {

// sRGB 0.98, 0.98, 0.973 in every appearance.
inline constexpr Rgba paper{250, 250, 248, 1.0};

DynamicColor amber(const DesignContext &context);
DynamicColor amber();
DynamicColor amberText(const DesignContext &context);
DynamicColor amberText();

} // namespace Brand
