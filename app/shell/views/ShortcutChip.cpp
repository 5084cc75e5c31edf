#include "shell/views/ShortcutChip.h"

#include "design/AppAppearance.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kShortcutChipHorizontalPadding = 7;
constexpr int kVerticalPadding = 2;

QFont chipFont()
{
    return Theme::font(Typo::meta, QFont::Normal, Theme::FontDesign::monospaced);
}

} // namespace

ShortcutChip::ShortcutChip(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    DesignWidget::followTheme(this, [this] {
        updateGeometry();
        update();
    });
}

void ShortcutChip::setDisplay(const QString &display)
{
    m_display = display;
    setAccessibleName(display);
    updateGeometry();
    update();
}

void ShortcutChip::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    update();
}

void ShortcutChip::setRecording(bool recording)
{
    m_recording = recording;
    updateGeometry();
    update();
}

QString ShortcutChip::shownText() const
{
    return m_recording ? localized(QStringLiteral("press keys\u2026")) : m_display;
}

QSize ShortcutChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    return QSize(metrics.horizontalAdvance(shownText()) + 2 * kShortcutChipHorizontalPadding,
                 metrics.height() + 2 * kVerticalPadding);
}

void ShortcutChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const AppAppearance appearance = AppAppearances::stored();
    const bool highContrast = appearance == AppAppearance::highContrast;

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, Theme::color(m_recording ? Color::interactiveActionFill() : Color::fillTertiary()));
    if (highContrast) {
        painter.setPen(QPen(Theme::color(m_recording ? Color::interactiveActionFill() : Color::controlOutline()), 1));
        painter.drawPath(shape);
    }

    QColor text;
    if (m_recording) {
        if (highContrast)
            text = Qt::white;
        else
            text = Theme::color(appearance == AppAppearance::sepia ? BaseColor::sepiaWindowBg : BaseColor::stdWindowBg);
    } else if (highContrast) {
        text = Theme::color(Color::textPrimary());
    } else {
        text = Theme::color(Color::primary);
        text.setAlphaF(text.alphaF() * (m_emphasized ? 0.9 : 0.75));
    }
    painter.setFont(chipFont());
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}
