#include "design/views/SecondaryButton.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"

#include <QPainter>

SecondaryButton::SecondaryButton(const QString &title, Typo typo, QWidget *parent)
    : QPushButton(title, parent)
    , m_typo(typo)
{
    setFont(Theme::font(m_typo, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    DesignWidget::followTheme(this, [this] { setFont(Theme::font(m_typo, QFont::Medium)); });
}

QSize SecondaryButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * 12, metrics.height() + 2 * 5);
}

void SecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::color(Color::softBorder(0.15)), 1));
    painter.setBrush(Theme::color(Color::softSurface(isDown() ? 0.1 : 0.04)));
    painter.drawRoundedRect(shape, 6, 6);
    painter.setPen(Theme::color(Color::textPrimary()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), 5, 5);
    }
}
