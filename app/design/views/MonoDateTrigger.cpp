#include "design/views/MonoDateTrigger.h"

#include "design/DayCalendar.h"
#include "design/views/DesignWidget.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class TriggerBox : public QAbstractButton
{
public:
    explicit TriggerBox(MonoDateTrigger *trigger)
        : QAbstractButton(trigger)
        , m_trigger(trigger)
    {
        setCheckable(true); // an open box reads as selected
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const bool compact = m_trigger->isCompact();
        const QFontMetrics metrics(textFont());
        const int inset = compact ? 7 : 8;
        const int width = inset + metrics.horizontalAdvance(m_trigger->displayText()) + (compact ? 2 : 6)
                          + glyphSide() + inset;
        return QSize(width, std::max(compact ? 24 : 28, metrics.height() + 4));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

    void paintEvent(QPaintEvent *) override
    {
        const bool active = m_trigger->isActive();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::color(active ? Color::interactiveAccent() : Color::controlOutline()), 1));
        painter.setBrush(Theme::color(active ? Color::interactiveAccentTint() : Color::fillQuaternary()));
        painter.drawRoundedRect(shape, 6, 6);

        const int inset = m_trigger->isCompact() ? 7 : 8;
        const int glyph = glyphSide();
        const QRect content = rect().adjusted(inset, 0, -inset, 0);
        const QRectF glyphRect(content.right() - glyph + 1, (height() - glyph) / 2.0, glyph, glyph);
        SymbolIcons::paint(painter, glyphRect, QStringLiteral("calendar"),
                           Theme::color(Color::interactiveGlyph(Color::textSecondary())));

        DynamicColor textColour = m_trigger->date() ? Color::textPrimary() : Color::textTertiary();
        if (active)
            textColour = Color::interactiveAccentText();
        painter.setFont(textFont());
        painter.setPen(Theme::color(textColour));
        const QRect textRect = content.adjusted(0, 0, -glyph - (m_trigger->isCompact() ? 2 : 6), 0);
        const QFontMetrics metrics(painter.font());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                         metrics.elidedText(m_trigger->displayText(), Qt::ElideRight, textRect.width()));
        if (hasFocus()) {
            painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
    }

private:
    static QFont textFont() { return Theme::font(Typo::meta, QFont::Medium, Theme::FontDesign::monospaced); }
    // The glyph is 8 points scaled like the text styles.
    static int glyphSide() { return TextSizeScale::scaled(8, TextSizeScale::storedFactor()); }

    MonoDateTrigger *m_trigger;
};

} // namespace

MonoDateTrigger::MonoDateTrigger(const QString &title, const QString &placeholder, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_placeholder(placeholder)
    , m_compact(compact)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(compact ? 0 : 3);
    if (!compact) {
        m_titleLabel = new QLabel(localized(title).toUpper(), this);
        m_titleLabel->setTextFormat(Qt::PlainText);
        column->addWidget(m_titleLabel);
    }
    m_box = new TriggerBox(this);
    column->addWidget(m_box);
    // The regular form takes the full width; the compact one only what it needs.
    m_box->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_box, &QAbstractButton::clicked, this, &MonoDateTrigger::clicked);
    refresh();
    DesignWidget::followTheme(this, [this] { refresh(); });
}

void MonoDateTrigger::setDate(std::optional<QDateTime> date)
{
    m_date = std::move(date);
    refresh();
}

void MonoDateTrigger::setActive(bool active)
{
    m_active = active;
    refresh();
}

QString MonoDateTrigger::displayText() const
{
    if (!m_date)
        return localized(m_placeholder);
    const DayCalendar calendar = DayCalendar::current();
    return m_compact ? calendar.numericDate(*m_date) : calendar.abbreviatedDate(*m_date);
}

QString MonoDateTrigger::accessibilityLabel() const
{
    return localized(m_title);
}

QString MonoDateTrigger::accessibilityValue() const
{
    return m_date ? DayCalendar::current().completeDate(*m_date) : localized(m_placeholder);
}

QString MonoDateTrigger::accessibilityHint() const
{
    return localized(m_active ? QStringLiteral("The calendar is editing this date")
                              : QStringLiteral("Show this date in the calendar"));
}

void MonoDateTrigger::refresh()
{
    if (m_titleLabel) {
        QFont titleFont = Theme::font(Typo::micro, QFont::Normal, Theme::FontDesign::monospaced);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        m_titleLabel->setFont(titleFont);
        QPalette colours = m_titleLabel->palette();
        colours.setColor(QPalette::WindowText, Theme::color(Color::textSecondary()));
        m_titleLabel->setPalette(colours);
    }
    m_box->setChecked(m_active);
    m_box->setAccessibleName(accessibilityLabel());
    m_box->setAccessibleDescription(accessibilityValue() + QStringLiteral(". ") + accessibilityHint());
    m_box->updateGeometry();
    m_box->update();
}
