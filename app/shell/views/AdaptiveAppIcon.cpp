#include "shell/views/AdaptiveAppIcon.h"

#include "design/views/QuorvexMark.h"
#include "design/views/ThemeController.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

struct IconColours
{
    QColor tile;
    QColor tileEdge;
    QColor mark;
};

IconColours coloursOf(AppIconStyle style)
{
    switch (style) {
    case AppIconStyle::glass: return {QColor(0xE9, 0xEE, 0xF4), QColor(0xC4, 0xCE, 0xDA), QColor(0x1C, 0x24, 0x33)};
    case AppIconStyle::ivory: return {QColor(0xF6, 0xF0, 0xE1), QColor(0xD9, 0xCD, 0xB1), QColor(0x2B, 0x25, 0x1C)};
    case AppIconStyle::lilac: return {QColor(0xDD, 0xD2, 0xF3), QColor(0xB9, 0xA8, 0xE0), QColor(0x35, 0x22, 0x63)};
    case AppIconStyle::midnight: return {QColor(0x15, 0x19, 0x2C), QColor(0x2A, 0x31, 0x52), QColor(0xE8, 0xEC, 0xF6)};
    case AppIconStyle::signal: return {QColor(0xE4, 0x46, 0x2E), QColor(0xB8, 0x32, 0x1E), QColor(0xFF, 0xFF, 0xFF)};
    case AppIconStyle::film: return {QColor(0x1D, 0x1B, 0x19), QColor(0x3A, 0x36, 0x31), QColor(0xF2, 0xB8, 0x4B)};
    }
    Q_UNREACHABLE();
    return {};
}

QPixmap drawIcon(AppIconStyle style, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const IconColours colours = coloursOf(style);
    const QRectF tile = QRectF(0, 0, size, size).adjusted(size * 0.06, size * 0.06, -size * 0.06, -size * 0.06);
    QPainterPath outline;
    outline.addRoundedRect(tile, tile.width() * 0.225, tile.height() * 0.225);
    painter.fillPath(outline, colours.tile);
    painter.setPen(QPen(colours.tileEdge, std::max(1.0, size / 128.0)));
    painter.drawPath(outline);
    const double markSide = tile.width() * 0.56;
    const QRectF mark(tile.center().x() - markSide / 2, tile.center().y() - markSide / 2, markSide, markSide);
    QuorvexMark::paintArtwork(painter, mark, QuorvexMarkFrame{}, QuorvexMarkMotion::openCircuit, colours.mark);
    return pixmap;
}

} // namespace

AdaptiveAppIcon::AdaptiveAppIcon(UserDefaults settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    if (UserDefaultsSuite *suite = m_settings.suite()) {
        connect(suite, &UserDefaultsSuite::changed, this, [this](const QString &key) {
            if (key == AppIconStyles::kDefaultsKey)
                apply();
        });
    }
    connect(&ThemeController::shared(), &ThemeController::changed, this, &AdaptiveAppIcon::apply);
    apply();
}

AppIconStyle AdaptiveAppIcon::currentStyle() const
{
    return AppIconStyles::resolved(m_settings.string(AppIconStyles::kDefaultsKey));
}

QIcon AdaptiveAppIcon::image(AppIconStyle style)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(style, size));
    return icon;
}

void AdaptiveAppIcon::apply()
{
    ++m_applications;
    QApplication::setWindowIcon(image(currentStyle()));
}
