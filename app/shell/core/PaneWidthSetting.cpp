#include "shell/core/PaneWidthSetting.h"

#include <cmath>

PaneWidthSetting::PaneWidthSetting(UserDefaults defaults, QString key, double defaultWidth, PaneWidthRange range,
                                   QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_key(std::move(key))
    , m_defaultWidth(defaultWidth)
    , m_range(range)
    , m_width(defaultWidth)
{
    const std::optional<double> stored = m_defaults.number(m_key);
    if (stored && std::isfinite(*stored))
        m_width = *stored;
}

void PaneWidthSetting::setWidth(double width)
{
    if (!std::isfinite(width) || width == m_width)
        return;
    m_width = width;
    m_defaults.setNumber(m_key, width);
    emit widthChanged(width);
}
