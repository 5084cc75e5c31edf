#include "shell/core/MainInterfaceIdentity.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace MainInterfaceIdentity {

double effectiveScale(std::optional<double> stored)
{
    if (!stored || !std::isfinite(*stored) || *stored <= 0)
        return 1.0;
    return std::clamp(*stored, 1.0, 1.4);
}

QString scaleText(double scale)
{
    // The shortest text that reads back as the same number; a whole number
    // keeps one fractional digit ("1.0"), as a real number is written.
    QString text = QString::number(scale, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString identity(std::optional<double> storedScale, const QString &themeGeneration)
{
    return scaleText(effectiveScale(storedScale)) + QLatin1Char('-') + themeGeneration;
}

} // namespace MainInterfaceIdentity
