#include "design/views/RollingNumber.h"

#include "design/views/Theme.h"

#include <QPainter>

RollingNumber::RollingNumber(qint64 value, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_text(QString::number(value))
{
    setFont(Theme::font(Typo::body));
    // A spring-like settle: quick, with a small overshoot.
    m_roll.setDuration(400);
    m_roll.setStartValue(0.0);
    m_roll.setEndValue(1.0);
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.9);
    m_roll.setEasingCurve(curve);
    connect(&m_roll, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setAccessibleName(m_text);
}

void RollingNumber::setValue(qint64 value)
{
    if (value == m_value)
        return;
    m_previousText = m_text;
    m_value = value;
    m_text = QString::number(value); // no grouping separators
    setAccessibleName(m_text);
    updateGeometry();
    m_roll.stop();
    m_roll.start();
}

QSize RollingNumber::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Every digit takes the width of the widest, so the number does not jitter.
    return QSize(metrics.horizontalAdvance(QLatin1Char('0')) * int(m_text.size()) + 2, metrics.height());
}

void RollingNumber::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int cell = metrics.horizontalAdvance(QLatin1Char('0'));
    const int lineHeight = metrics.height();
    const bool rolling = m_roll.state() == QAbstractAnimation::Running;
    const double progress = rolling ? m_roll.currentValue().toDouble() : 1.0;
    painter.setClipRect(rect());

    // Aligned at the trailing digit, as numbers are.
    const int count = int(m_text.size());
    for (int i = 0; i < count; ++i) {
        const int fromEnd = count - 1 - i;
        const QRect slot(width() - (fromEnd + 1) * cell - 1, (height() - lineHeight) / 2, cell, lineHeight);
        const QChar now = m_text.at(i);
        const qsizetype previousIndex = m_previousText.size() - 1 - fromEnd;
        const QChar before = previousIndex >= 0 ? m_previousText.at(previousIndex) : QChar();
        if (!rolling || before == now) {
            painter.drawText(slot, Qt::AlignCenter, QString(now));
            continue;
        }
        const int offset = int((1.0 - progress) * lineHeight);
        painter.drawText(slot.translated(0, offset), Qt::AlignCenter, QString(now));
        if (!before.isNull())
            painter.drawText(slot.translated(0, offset - lineHeight), Qt::AlignCenter, QString(before));
    }
}
