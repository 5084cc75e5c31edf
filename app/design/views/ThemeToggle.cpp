#include "design/views/ThemeToggle.h"

#include "design/views/DesignWidget.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSpacing = 8;
constexpr QSize kSwitchSize(34, 20);
constexpr QSize kCheckboxSize(14, 14);

} // namespace

ThemeToggle::ThemeToggle(const QString &label, Kind kind, bool hidesLabel, QWidget *parent)
    : QCheckBox(label, parent)
    , m_kind(kind)
    , m_hidesLabel(hidesLabel)
{
    setFont(Theme::font(Typo::body));
    DesignWidget::followTheme(this, [this] { setFont(Theme::font(Typo::body)); });
}

QSize ThemeToggle::indicatorSize(Kind kind)
{
    return kind == Kind::switchControl ? kSwitchSize : kCheckboxSize;
}

bool ThemeToggle::drawsItself() const
{
    // Qt has no switch of its own: the switch is always drawn here.
    return DesignWidget::isHighContrast() || m_kind == Kind::switchControl;
}

bool ThemeToggle::showsLabel() const
{
    return !(m_hidesLabel && DesignWidget::isHighContrast()) && !text().isEmpty();
}

QSize ThemeToggle::sizeHint() const
{
    if (!drawsItself())
        return QCheckBox::sizeHint();
    const QSize indicator = indicatorSize(m_kind);
    if (!showsLabel())
        return indicator;
    const QFontMetrics metrics(font());
    const int labelWidth = metrics.horizontalAdvance(text());
    return QSize(labelWidth + kSpacing + indicator.width(), std::max(indicator.height(), metrics.height()));
}

bool ThemeToggle::hitButton(const QPoint &position) const
{
    // The whole row is clickable, label included.
    if (drawsItself())
        return rect().contains(position);
    return QCheckBox::hitButton(position);
}

void ThemeToggle::paintEvent(QPaintEvent *event)
{
    if (!drawsItself()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize indicator = indicatorSize(m_kind);
    const int indicatorTop = (height() - indicator.height()) / 2;
    QRectF indicatorRect;
    QRect labelRect;
    if (!showsLabel()) {
        indicatorRect = QRectF(QPointF(0, indicatorTop), indicator);
    } else if (m_kind == Kind::switchControl) {
        // Label first, the switch at the trailing edge.
        indicatorRect = QRectF(QPointF(width() - indicator.width(), indicatorTop), indicator);
        labelRect = QRect(0, 0, width() - indicator.width() - kSpacing, height());
    } else {
        indicatorRect = QRectF(QPointF(0, indicatorTop), indicator);
        labelRect = QRect(indicator.width() + kSpacing, 0, width() - indicator.width() - kSpacing, height());
    }
    if (!isEnabled())
        painter.setOpacity(0.4);
    paintIndicator(painter, indicatorRect);
    if (!labelRect.isEmpty()) {
        painter.setPen(Theme::color(Color::textPrimary()));
        painter.setFont(font());
        painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void ThemeToggle::paintIndicator(QPainter &painter, const QRectF &rect) const
{
    const bool on = isChecked();
    const bool highContrast = DesignWidget::isHighContrast();
    const QColor outline = Theme::color(Color::controlOutline());
    // Outside high contrast the switch is monochrome, like the other accents.
    const QColor onFill = Theme::color(highContrast ? Color::interactiveAccentText() : Color::primary);

    if (m_kind == Kind::switchControl) {
        const QRectF capsule = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(on ? onFill : Theme::color(Color::fillSecondary()));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        const qreal knob = 16;
        const qreal x = on ? rect.right() - 2 - knob : rect.left() + 2;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x + 0.5, rect.top() + 2 + 0.5, knob - 1, knob - 1));
        return;
    }

    // Check box: a 14-point rounded square; the stroke lies inside the edge.
    const QRectF box = rect.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(on ? onFill : Theme::color(Color::cardBg()));
    painter.drawRoundedRect(box, 3, 3);
    if (on) {
        const int mark = points(Typo::micro);
        const QRectF markRect(rect.center().x() - mark / 2.0, rect.center().y() - mark / 2.0, mark, mark);
        SymbolIcons::paint(painter, markRect, QStringLiteral("checkmark"), Qt::white);
    }
}
