#include "design/Typo.h"

#include "design/DesignDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

struct TypoRow
{
    Typo style;
    double baseSize;
};

constexpr TypoRow kScale[] = {
    {Typo::micro, 10},   {Typo::meta, 11},       {Typo::body, 12},
    {Typo::bodyLarge, 13}, {Typo::section, 15},  {Typo::title, 17},
    {Typo::titleLarge, 22}, {Typo::display, 28}, {Typo::hero, 54},
};

constexpr double kLargestFactor = 1.4;

} // namespace

double toRaw(Typo style)
{
    for (const TypoRow &row : kScale) {
        if (row.style == style)
            return row.baseSize;
    }
    Q_UNREACHABLE();
    return 0;
}

std::optional<Typo> typoFromRaw(double baseSize)
{
    for (const TypoRow &row : kScale) {
        if (row.baseSize == baseSize)
            return row.style;
    }
    return std::nullopt;
}

QList<Typo> allTypos()
{
    QList<Typo> result;
    for (const TypoRow &row : kScale)
        result.append(row.style);
    return result;
}

namespace TextSizeScale {

double factor(std::optional<double> storedValue)
{
    const double value = storedValue.value_or(0.0);
    if (!(value > 1.0)) // also catches NaN
        return 1.0;
    return std::min(value, kLargestFactor);
}

double storedFactor(const UserDefaults &defaults)
{
    return factor(defaults.number(kDefaultsKey));
}

double storedFactor()
{
    return storedFactor(designDefaults());
}

int scaled(double baseSize, double factor)
{
    // The factors are decimal presets (1.15, 1.3), which binary doubles hold
    // only approximately: 10 × 1.15 comes out as 11.4999…. Snapping the product
    // to micro-points first lets a true half round away from zero as intended.
    const double product = std::round(baseSize * factor * 1e6) / 1e6;
    return int(std::round(product));
}

} // namespace TextSizeScale

int points(Typo style, double factor)
{
    return TextSizeScale::scaled(toRaw(style), factor);
}

int points(Typo style)
{
    return points(style, TextSizeScale::storedFactor());
}
