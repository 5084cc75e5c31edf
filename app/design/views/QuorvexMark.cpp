#include "design/views/QuorvexMark.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "platform/DesktopAppearance.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kCircuitLength = 85.69911184307752; // 48 + 12π design units

// One hook of the symbol in its 128-unit square; `v` is 76 for the regular and
// 72 for the small symbol.
QPainterPath hook(double v)
{
    QPainterPath path;
    path.moveTo(v, 8);
    path.lineTo(44, 8);
    path.cubicTo(24.117749, 8, 8, 24.117749, 8, 44);
    path.cubicTo(8, 63.882251, 24.117749, 80, 44, 80);
    path.lineTo(44, 56);
    path.cubicTo(44, 49.372583, 49.372583, 44, 56, 44);
    path.lineTo(v, 44);
    path.closeSubpath();
    return path;
}

QPainterPath symbol(double v)
{
    const QPainterPath one = hook(v);
    // The second hook is the first turned by 180° about the centre.
    const QTransform turn(-1, 0, 0, -1, 128, 128);
    QPainterPath both = one;
    both.addPath(turn.map(one));
    both.setFillRule(Qt::WindingFill);
    return both;
}

const QPainterPath &regularSymbol()
{
    static const QPainterPath path = symbol(76);
    return path;
}

const QPainterPath &smallSymbol()
{
    static const QPainterPath path = symbol(72);
    return path;
}

const QPainterPath &circuit()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        p.moveTo(16, 4);
        p.lineTo(28, 4);
        p.lineTo(28, 16);
        p.cubicTo(28, 22.627417, 22.627417, 28, 16, 28);
        p.lineTo(4, 28);
        p.lineTo(4, 16);
        p.cubicTo(4, 9.372583, 9.372583, 4, 16, 4);
        p.closeSubpath();
        return p;
    }();
    return path;
}

const QPainterPath &tile()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        p.moveTo(5, 0);
        p.lineTo(10, 0);
        p.lineTo(10, 10);
        p.lineTo(0, 10);
        p.lineTo(0, 5);
        p.cubicTo(0, 2.238576, 2.238576, 0, 5, 0);
        p.closeSubpath();
        return p;
    }();
    return path;
}

} // namespace

QuorvexMark::QuorvexMark(double size, bool busy, QuorvexMarkMotion motion, QWidget *parent,
                         std::shared_ptr<Clock> clock)
    : QWidget(parent)
    , m_size(size)
    , m_busy(busy)
    , m_motion(motion)
    , m_clock(std::move(clock))
    , m_appIsActive(QGuiApplication::applicationState() == Qt::ApplicationActive)
    , m_reduceMotion(DesktopAppearance::shared().reduceMotion())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_redraw.setInterval(1000 / 60);
    connect(&m_redraw, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_settle.setSingleShot(true);
    m_settle.setInterval(int(QuorvexMarkTiming::kSettleSeconds * 1000));
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_playback.settleDelayElapsed();
        updatePlayback();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_appIsActive = state == Qt::ApplicationActive;
        updatePlayback();
    });
    connect(&DesktopAppearance::shared(), &DesktopAppearance::reduceMotionChanged, this, &QuorvexMark::setReduceMotion);
}

QSize QuorvexMark::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void QuorvexMark::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    updatePlayback();
}

void QuorvexMark::setMotion(QuorvexMarkMotion motion)
{
    if (motion == m_motion)
        return;
    m_motion = motion;
    updatePlayback();
}

void QuorvexMark::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    updatePlayback();
}

bool QuorvexMark::isEnabledToAnimate() const
{
    return m_visible && m_appIsActive && !m_reduceMotion;
}

double QuorvexMark::now() const
{
    return std::chrono::duration<double>(m_clock->continuousNow()).count();
}

void QuorvexMark::updatePlayback()
{
    const bool enabled = isEnabledToAnimate();
    // A new playback key cancels a pending fade-out end.
    m_settle.stop();
    if (m_playback.update(m_busy, enabled, m_motion, now()) == QuorvexMarkPlayback::Follow::settleAfterDelay)
        m_settle.start();
    if (m_playback.isAnimating(enabled))
        m_redraw.start();
    else
        m_redraw.stop();
    update();
}

QuorvexMarkFrame QuorvexMark::currentFrame() const
{
    return m_playback.frame(m_busy, isEnabledToAnimate(), m_motion, now());
}

void QuorvexMark::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_appIsActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_visible = true;
    updatePlayback();
}

void QuorvexMark::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_visible = false;
    m_playback.reset();
    updatePlayback();
}

void QuorvexMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF square(m_size, m_size);
    const QRectF target(QPointF((width() - m_size) / 2, (height() - m_size) / 2), square);
    paintArtwork(painter, target, currentFrame(), m_motion, palette().color(QPalette::WindowText));
}

void QuorvexMark::paintArtwork(QPainter &painter, const QRectF &rect, const QuorvexMarkFrame &frame,
                               QuorvexMarkMotion motion, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    painter.translate(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2);

    if (frame.activity < 1) {
        painter.save();
        painter.scale(side / 128, side / 128);
        painter.setOpacity(1 - frame.activity);
        painter.fillPath(side <= 32 ? smallSymbol() : regularSymbol(), colour);
        painter.restore();
    }
    if (frame.activity > 0) {
        painter.save();
        painter.scale(side / 32, side / 32);
        painter.setOpacity(frame.activity);
        if (motion == QuorvexMarkMotion::makeWay) {
            for (const QPointF &position : frame.tilePositions())
                painter.fillPath(tile().translated(position), colour);
        } else {
            QPen pen(colour, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            // Qt measures dashes in pen widths: the pattern 0.8 L on, 0.2 L off,
            // so that the gap runs once round the outline per cycle.
            pen.setDashPattern({0.8 * kCircuitLength / 4, 0.2 * kCircuitLength / 4});
            pen.setDashOffset(-frame.phase * kCircuitLength / 4);
            painter.strokePath(circuit(), pen);
        }
        painter.restore();
    }
    painter.restore();
}

QuorvexMarkTile::QuorvexMarkTile(double size, bool busy, QuorvexMarkMotion motion, QWidget *parent,
                                 std::shared_ptr<Clock> clock)
    : QWidget(parent)
    , m_size(size)
    , m_mark(new QuorvexMark(0.84 * size, busy, motion, this, std::move(clock)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
}

QSize QuorvexMarkTile::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void QuorvexMarkTile::applyTheme()
{
    QPalette colours = m_mark->palette();
    colours.setColor(QPalette::WindowText, DesignWidget::isHighContrast()
                                               ? Theme::color(Color::interactiveAccentText())
                                               : QColor(0xD7, 0xC8, 0xF4));
    m_mark->setPalette(colours);
}

void QuorvexMarkTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize markSize = m_mark->sizeHint();
    m_mark->setGeometry(QRect(QPoint((width() - markSize.width()) / 2, (height() - markSize.height()) / 2), markSize));
}

void QuorvexMarkTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignWidget::isHighContrast() ? Theme::color(Color::interactiveAccentIcon())
                                                    : QColor(0x29, 0x1A, 0x2C));
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    painter.drawRoundedRect(square, 0.225 * m_size, 0.225 * m_size);
}
