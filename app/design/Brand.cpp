#include "design/Brand.h"

#include "design/ColorTokens.h"

namespace Brand {

DynamicColor amber(const DesignContext &context)
{
    if (context.isHighContrast())
        return DynamicColor::fixed(HighContrastTheme::palette(context.accent).accent);
    return BaseColor::stdTokenAmberFill;
}

DynamicColor amber()
{
    return amber(DesignContext::stored());
}

DynamicColor amberText(const DesignContext &context)
{
    if (context.isHighContrast())
        return DynamicColor::fixed(HighContrastTheme::palette(context.accent).deep);
    return BaseColor::stdTokenAmberText;
}

DynamicColor amberText()
{
    return amberText(DesignContext::stored());
}

} // namespace Brand
