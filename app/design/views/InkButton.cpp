#include "design/views/InkButton.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"

#include <QPainter>

InkButton::InkButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setFont(Theme::font(Typo::body, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    DesignWidget::followTheme(this, [this] { setFont(Theme::font(Typo::body, QFont::Medium)); });
}

QSize InkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * 12, 28);
}

void InkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool highContrast = DesignWidget::isHighContrast();
    const bool pressed = isDown();
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    if (highContrast && pressed) {
        // The fill stays opaque in high contrast; the press shows as a slight
        // shrink about the centre instead.
        painter.translate(rect().center());
        painter.scale(0.98, 0.98);
        painter.translate(-rect().center());
    }
    QColor fill = Theme::color(Color::interactiveAccentText());
    if (!highContrast && pressed)
        fill.setAlphaF(fill.alphaF() * 0.75f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(Theme::color(Color::cardBg()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        painter.setPen(QPen(Theme::color(Color::cardBg()), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    }
}
