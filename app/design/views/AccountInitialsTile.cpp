#include "design/views/AccountInitialsTile.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"

#include <QPainter>

#include <cmath>

AccountInitialsTile::AccountInitialsTile(const QString &initials, double size, QWidget *parent)
    : QWidget(parent)
    , m_initials(initials)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AccountInitialsTile::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

double AccountInitialsTile::initialsBaseSize(double tileSize)
{
    return tileSize < 36 ? 11 : 13;
}

int AccountInitialsTile::cornerRadius(double tileSize)
{
    return int(std::round(0.28 * tileSize));
}

void AccountInitialsTile::paintEvent(QPaintEvent *)
{
    const bool highContrast = DesignWidget::isHighContrast();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    const qreal line = highContrast ? 1.0 : 0.5;
    const int radius = cornerRadius(m_size);
    painter.setPen(QPen(Theme::color(Color::softBorder(0.14)), line));
    painter.setBrush(Theme::color(Color::sidebarBg()));
    painter.drawRoundedRect(square.adjusted(line / 2, line / 2, -line / 2, -line / 2), radius, radius);

    painter.setFont(Theme::font(TextSizeScale::scaled(initialsBaseSize(m_size), TextSizeScale::storedFactor()),
                                QFont::DemiBold));
    painter.setPen(Theme::color(Color::textPrimary()));
    painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, m_initials);
}
