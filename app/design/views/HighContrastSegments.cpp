#include "design/views/HighContrastSegments.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// One segment: a button whose checked state mirrors the selection, so that
// assistive technologies read which option is chosen. Clicks only report.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(segmentFont(true));
        return QSize(metrics.horizontalAdvance(text()) + 2 * 8 + 2, metrics.height() + 2 * 4);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {} // the control decides
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

    void paintEvent(QPaintEvent *) override
    {
        if (!DesignWidget::isHighContrast()) {
            QStylePainter painter(this);
            QStyleOptionButton option;
            option.initFrom(this);
            option.text = text();
            option.features = QStyleOptionButton::None;
            if (isChecked()) {
                option.state |= QStyle::State_On | QStyle::State_Sunken;
                // A pressed-in button alone barely shows in a dark window.
                const WindowLook look = Theme::currentLook();
                const Rgba wash = Color::softSurface(0.22).resolved(look).over(Color::windowBg().resolved(look));
                option.palette.setColor(QPalette::Button, Theme::toQColor(wash));
            }
            if (isDown())
                option.state |= QStyle::State_Sunken;
            painter.drawControl(QStyle::CE_PushButton, option);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        const bool selected = isChecked();
        if (selected) {
            // The border lies inside the edge.
            const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
            painter.setPen(QPen(Theme::color(Color::interactiveAccentText()), 1.5));
            painter.setBrush(Theme::color(Color::interactiveAccentTint()));
            painter.drawRoundedRect(shape, 6, 6);
        }
        painter.setFont(segmentFont(selected));
        painter.setPen(Theme::color(selected ? Color::interactiveAccentText() : Color::textPrimary()));
        const QFontMetrics metrics(painter.font());
        painter.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(text(), Qt::ElideRight, width() - 16));
        if (hasFocus()) {
            painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
        }
    }

private:
    QFont segmentFont(bool selected) const
    {
        return Theme::font(Typo::body, selected && DesignWidget::isHighContrast() ? QFont::DemiBold : QFont::Medium);
    }
};

} // namespace

HighContrastSegments::HighContrastSegments(QList<Option> options, QVariant selection, const QString &label,
                                           QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_selection(std::move(selection))
{
    setAccessibleName(label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (int index = 0; index < m_options.size(); ++index) {
        auto *segment = new Segment(localized(m_options.at(index).title), this);
        segment->installEventFilter(this);
        connect(segment, &QAbstractButton::clicked, this, [this, index] { select(index, true); });
        layout->addWidget(segment, 1);
        m_segments.append(segment);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    syncSegments();
    DesignWidget::followTheme(this, [this] {
        for (QAbstractButton *segment : std::as_const(m_segments))
            segment->updateGeometry();
    });
}

int HighContrastSegments::selectedIndex() const
{
    for (int index = 0; index < m_options.size(); ++index) {
        if (m_options.at(index).value == m_selection)
            return index;
    }
    return -1;
}

void HighContrastSegments::setSelection(const QVariant &value)
{
    if (value == m_selection)
        return;
    const bool hadFocus = std::any_of(m_segments.cbegin(), m_segments.cend(),
                                      [](const QAbstractButton *segment) { return segment->hasFocus(); });
    m_selection = value;
    syncSegments();
    const int index = selectedIndex();
    if (hadFocus && index >= 0)
        m_segments.at(index)->setFocus(Qt::OtherFocusReason);
}

void HighContrastSegments::select(int index, bool byUser)
{
    const QVariant value = m_options.at(index).value;
    const bool changed = value != m_selection;
    setSelection(value);
    if (changed && byUser)
        emit selectionChanged(value);
}

bool HighContrastSegments::moveSelection(int delta)
{
    if (!isEnabled())
        return false;
    const int current = selectedIndex();
    if (current < 0)
        return false;
    const int target = current + delta;
    if (target >= 0 && target < m_options.size()) {
        select(target, true);
        m_segments.at(target)->setFocus(Qt::OtherFocusReason);
    }
    return true; // also at either end: no wrap-around, and the key goes no further
}

void HighContrastSegments::syncSegments()
{
    const int selected = selectedIndex();
    for (int index = 0; index < m_segments.size(); ++index)
        m_segments.at(index)->setChecked(index == selected);
    update();
}

bool HighContrastSegments::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_segments.contains(qobject_cast<QAbstractButton *>(watched))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Left)
                return moveSelection(-1);
            if (key->key() == Qt::Key_Right)
                return moveSelection(1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HighContrastSegments::paintEvent(QPaintEvent *)
{
    if (!DesignWidget::isHighContrast())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::color(Color::controlOutline()), 1));
    painter.setBrush(Theme::color(Color::fillQuaternary()));
    painter.drawRoundedRect(shape, 8, 8);
}
