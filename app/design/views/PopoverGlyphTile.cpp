#include "design/views/PopoverGlyphTile.h"

#include "design/views/DesignWidget.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"

#include <QPainter>

PopoverGlyphTile::PopoverGlyphTile(const QString &systemName, QWidget *parent)
    : QWidget(parent)
    , m_systemName(systemName)
{
    setFixedSize(28, 28);
}

void PopoverGlyphTile::paintEvent(QPaintEvent *)
{
    const bool highContrast = DesignWidget::isHighContrast();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal line = highContrast ? 1.0 : 0.5;
    const QRectF shape = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(QPen(Theme::color(Color::softBorder(0.14)), line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Theme::color(Color::sidebarBg()));
    painter.drawRoundedRect(shape, 8, 8);

    const QColor glyph = Theme::color(highContrast ? Color::textSecondary() : Color::primary.withOpacity(0.6));
    const int side = points(Typo::bodyLarge);
    SymbolIcons::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), m_systemName,
                       glyph);
}
