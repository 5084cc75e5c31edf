#include "shell/views/DimmedOverlay.h"

#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

DimmedOverlay::DimmedOverlay(double cardCornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_card(new OverlayCard(cardCornerRadius, this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

void DimmedOverlay::placeCard()
{
    if (m_card)
        m_card->setGeometry(cardGeometry(rect()));
}

bool DimmedOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DimmedOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.25 * 255)));
}

void DimmedOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !(m_card && m_card->geometry().contains(event->position().toPoint()))) {
        emit backdropClicked();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DimmedOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

OverlayCard::OverlayCard(double cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
{
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, qRound(0.35 * 255)));
    setGraphicsEffect(shadow);
    DesignWidget::followTheme(this, [this] { update(); });
}

void OverlayCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, Theme::color(Color::cardBg()));
    painter.setPen(QPen(Theme::color(Color::softBorder(0.12)), 1));
    painter.drawPath(shape);
}
