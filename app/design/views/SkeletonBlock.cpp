#include "design/views/SkeletonBlock.h"

#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "platform/DesktopAppearance.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kSweepSeconds = 1.5;
constexpr double kBandWidth = 120;

} // namespace

SkeletonBlock::SkeletonBlock(double cornerRadius, QWidget *parent, std::shared_ptr<Clock> clock)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_clock(std::move(clock))
    , m_reduceMotion(DesktopAppearance::shared().reduceMotion())
{
    setAccessibleName(localized(QStringLiteral("Loading")));
    m_redraw.setInterval(1000 / 30);
    connect(&m_redraw, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&DesktopAppearance::shared(), &DesktopAppearance::reduceMotionChanged, this, &SkeletonBlock::setReduceMotion);
    setReduceMotion(m_reduceMotion);
}

void SkeletonBlock::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    setAccessibleDescription(localized(reduce ? QStringLiteral("Waiting") : QStringLiteral("In progress")));
    updateTimer();
    update();
}

void SkeletonBlock::updateTimer()
{
    if (isVisible() && !m_reduceMotion)
        m_redraw.start();
    else
        m_redraw.stop();
}

void SkeletonBlock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void SkeletonBlock::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

double SkeletonBlock::sweepPosition() const
{
    const double seconds = double(m_clock->now().toMSecsSinceEpoch()) / 1000.0;
    const double position = std::fmod(seconds, kSweepSeconds) / kSweepSeconds;
    return position < 0 ? position + 1 : position;
}

double SkeletonBlock::bandOffset(double width, double position)
{
    return (width + 160) * position - 140;
}

void SkeletonBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, Theme::color(Color::primary.withOpacity(0.07)));

    painter.setClipPath(shape);
    // The band is centred and then moved; the still picture of reduced
    // motion keeps it where the clock had it.
    const double left = (width() - kBandWidth) / 2 + bandOffset(width(), sweepPosition());
    QLinearGradient band(left, 0, left + kBandWidth, 0);
    const QColor highlight = Theme::color(Color::primary.withOpacity(0.09));
    QColor clear = highlight;
    clear.setAlpha(0);
    band.setColorAt(0, clear);
    band.setColorAt(0.5, highlight);
    band.setColorAt(1, clear);
    painter.fillRect(QRectF(left, 0, kBandWidth, height()), band);
}

SkeletonLines::SkeletonLines(int lines, double lineHeight, double spacing, QWidget *parent,
                             std::shared_ptr<Clock> clock)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(std::lround(spacing)));
    for (int index = 0; index < lines; ++index) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, trailingInset(index, lines), 0);
        auto *block = new SkeletonBlock(5, this, clock);
        block->setFixedHeight(int(std::lround(lineHeight)));
        block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(block);
        column->addLayout(row);
        m_blocks.append(block);
    }
}

int SkeletonLines::trailingInset(int index, int count)
{
    static constexpr int kInsets[] = {0, 28, 10, 44};
    if (index == count - 1)
        return 96;
    return kInsets[index % 4];
}
