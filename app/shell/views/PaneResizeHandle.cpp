#include "shell/views/PaneResizeHandle.h"

#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "shell/core/PaneWidthSetting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

PaneResizeHandle::PaneResizeHandle(WidthBinding width, PaneWidthRange range, double defaultWidth,
                                   double dragDirection, QString name, bool showsLine, QWidget *parent)
    : QWidget(parent)
    , m_width(std::move(width))
    , m_range(range)
    , m_defaultWidth(defaultWidth)
    , m_dragDirection(dragDirection < 0 ? -1.0 : 1.0)
    , m_name(std::move(name))
    , m_showsLine(showsLine)
{
    setFixedWidth(7);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
    // The grip shows focus; no focus frame is drawn.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAccessibleName(m_name);
    refreshAccessibility();
}

PaneResizeHandle::PaneResizeHandle(PaneWidthSetting &setting, double dragDirection, QString name, bool showsLine,
                                   QWidget *parent)
    : PaneResizeHandle(WidthBinding{[&setting] { return setting.width(); },
                                    [&setting](double width) { setting.setWidth(width); }},
                       setting.range(), setting.defaultWidth(), dragDirection, std::move(name), showsLine, parent)
{
}

void PaneResizeHandle::adjustWidth(double delta)
{
    write(PaneResizeRules::adjusted(m_width.get(), delta, m_range));
}

QString PaneResizeHandle::accessibilityValue() const
{
    return PaneResizeRules::accessibilityValue(m_width.get(), m_range);
}

void PaneResizeHandle::write(double width)
{
    if (!std::isfinite(width))
        return;
    m_width.set(width);
    refreshAccessibility();
}

void PaneResizeHandle::refreshAccessibility()
{
    setAccessibleDescription(accessibilityValue() + QStringLiteral(". ") + PaneResizeRules::accessibilityHint);
}

void PaneResizeHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double centreX = width() / 2.0;
    if (m_showsLine) {
        painter.fillRect(QRectF(std::floor(centreX), 0, 1, height()), Theme::color(Color::hairline()));
    }
    if (!isGripVisible())
        return;
    const QColor grip = DesignWidget::isHighContrast() ? Theme::color(Color::textSecondary())
                                                       : [] {
                                                             QColor colour = Theme::color(Color::primary);
                                                             colour.setAlphaF(0.28f);
                                                             return colour;
                                                         }();
    QPainterPath path;
    path.addRoundedRect(QRectF(centreX - 1.5, (height() - 26) / 2.0, 3, 26), 2, 2);
    painter.fillPath(path, grip);
}

void PaneResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressGlobalX = event->globalPosition().x();
    event->accept();
}

void PaneResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressGlobalX)
        return QWidget::mouseMoveEvent(event);
    const double translation = event->globalPosition().x() - *m_pressGlobalX;
    // A drag begins once the pointer moved at least one point.
    if (!m_dragStartWidth && std::abs(translation) < 1)
        return;
    if (!m_dragStartWidth)
        m_dragStartWidth = m_width.get();
    write(PaneResizeRules::dragged(*m_dragStartWidth, translation, m_dragDirection, m_range));
    event->accept();
}

void PaneResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressGlobalX.reset();
    m_dragStartWidth.reset();
    event->accept();
}

void PaneResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressGlobalX.reset();
    m_dragStartWidth.reset();
    write(m_defaultWidth);
    event->accept();
}

void PaneResizeHandle::keyPressEvent(QKeyEvent *event)
{
    std::optional<PaneResizeRules::ArrowKey> arrow;
    switch (event->key()) {
    case Qt::Key_Left:
        arrow = PaneResizeRules::ArrowKey::left;
        break;
    case Qt::Key_Right:
        arrow = PaneResizeRules::ArrowKey::right;
        break;
    case Qt::Key_Up:
        arrow = PaneResizeRules::ArrowKey::up;
        break;
    case Qt::Key_Down:
        arrow = PaneResizeRules::ArrowKey::down;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    adjustWidth(PaneResizeRules::arrowStep(*arrow, m_dragDirection));
    // Handled even when the width stays at a bound.
    event->accept();
}

void PaneResizeHandle::enterEvent(QEnterEvent *event)
{
    m_isHovering = true;
    update();
    QWidget::enterEvent(event);
}

void PaneResizeHandle::leaveEvent(QEvent *event)
{
    m_isHovering = false;
    update();
    QWidget::leaveEvent(event);
}

void PaneResizeHandle::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void PaneResizeHandle::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
