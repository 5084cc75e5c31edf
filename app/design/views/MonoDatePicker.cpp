#include "design/views/MonoDatePicker.h"

#include "design/views/DesignWidget.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kCell = DayCellState::kSize;
constexpr int kGap = 2;

// A plain, borderless header button: a symbol or the "back to today" dot in a
// 20-point square that is clickable as a whole.
class HeaderButton : public QAbstractButton
{
public:
    using Painter = std::function<void(QPainter &, const QRectF &)>;

    HeaderButton(Painter paint, const QString &help, QWidget *parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint))
    {
        setFixedSize(20, 20);
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, QRectF(rect()));
        if (hasFocus()) {
            painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 1, Qt::DotLine));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }

private:
    Painter m_paint;
};

// One day of the grid: a 26-point square button.
class DayCellButton : public QAbstractButton
{
public:
    DayCellButton(const DayCellState &state, QWidget *parent)
        : QAbstractButton(parent)
        , m_state(state)
    {
        setFixedSize(kCell, kCell);
        setText(state.label);
        // A selected cell reads as selected to assistive technologies.
        setCheckable(true);
        setChecked(state.isSelected);
        setAccessibleName(state.accessibilityLabel);
        setAccessibleDescription(state.accessibilityValue());
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

    const DayCellState &state() const { return m_state; }

protected:
    void nextCheckState() override {} // the binding decides
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
    void enterEvent(QEnterEvent *event) override
    {
        m_hovering = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovering = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const bool highContrast = DesignWidget::isHighContrast();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        if (m_state.isSelected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(highContrast ? Color::interactiveActionFill() : Color::primary));
            painter.drawRoundedRect(shape, 6, 6);
        } else if (m_hovering) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(Color::fillTertiary()));
            painter.drawRoundedRect(shape, 6, 6);
        }
        if (m_state.isToday && !m_state.isSelected) {
            const DynamicColor ring = highContrast ? Color::interactiveAccent() : Color::primary.withOpacity(0.35);
            painter.setPen(QPen(Theme::color(ring), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        painter.setFont(Theme::font(Typo::meta, m_state.isSelected || m_state.isToday ? QFont::DemiBold : QFont::Normal));
        painter.setPen(Theme::color(textColour(highContrast)));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_state.label);
        if (hasFocus()) {
            painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
    }

private:
    DynamicColor textColour(bool highContrast) const
    {
        // The selected number reads as cut out of its fill.
        if (m_state.isSelected)
            return Color::windowBg();
        if (highContrast)
            return m_state.inMonth ? Color::textPrimary() : Color::textTertiary();
        return Color::primary.withOpacity(m_state.inMonth ? 0.8 : 0.25);
    }

    DayCellState m_state;
    bool m_hovering = false;
};

void paintChevron(QPainter &painter, const QRectF &rect, const QString &symbol)
{
    const int side = points(Typo::micro);
    const QRectF glyph(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    SymbolIcons::paint(painter, glyph, symbol, Theme::color(Color::interactiveGlyph(Color::textSecondary())));
}

} // namespace

MonoDatePicker::MonoDatePicker(Binding<QDateTime> selection, std::function<void()> onPick, QWidget *parent,
                               std::shared_ptr<Clock> clock, MonoDatePickerModel::CalendarSource calendar)
    : QWidget(parent)
    , m_model(std::move(selection), std::move(clock), std::move(calendar))
    , m_onPick(std::move(onPick))
    , m_title(new QLabel(this))
{
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(2);
    m_title->setTextFormat(Qt::PlainText);
    m_previous = new HeaderButton([](QPainter &p, const QRectF &r) { paintChevron(p, r, QStringLiteral("chevron.left")); },
                                  localized(QStringLiteral("Previous month")), this);
    m_today = new HeaderButton(
        [this](QPainter &p, const QRectF &r) {
            // Faint while this month is on show, red while another is.
            const DynamicColor dot = m_model.showsToday()
                                         ? Color::interactiveGlyphDim(Color::primary.withOpacity(0.25))
                                         : Color::interactiveGlyph(EditorColor::priHighFill());
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(dot));
            p.drawEllipse(QRectF(r.center().x() - 3, r.center().y() - 3, 6, 6));
        },
        localized(QStringLiteral("Back to today")), this);
    m_next = new HeaderButton([](QPainter &p, const QRectF &r) { paintChevron(p, r, QStringLiteral("chevron.right")); },
                              localized(QStringLiteral("Next month")), this);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_previous);
    header->addWidget(m_today);
    header->addWidget(m_next);
    column->addLayout(header);

    auto *weekdays = new QHBoxLayout;
    weekdays->setContentsMargins(0, 0, 0, 0);
    weekdays->setSpacing(kGap);
    for (int i = 0; i < 7; ++i) {
        auto *head = new QLabel(this);
        head->setTextFormat(Qt::PlainText);
        head->setFixedWidth(kCell);
        head->setAlignment(Qt::AlignCenter);
        weekdays->addWidget(head);
        m_weekdays.append(head);
    }
    column->addLayout(weekdays);

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kGap);
    m_grid->setVerticalSpacing(kGap);
    column->addLayout(m_grid);
    column->addStretch(1);

    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        m_model.step(-1);
        rebuild();
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        m_model.step(1);
        rebuild();
    });
    connect(m_today, &QAbstractButton::clicked, this, [this] {
        m_model.backToToday();
        rebuild();
    });

    rebuild();
    DesignWidget::followTheme(this, [this] { rebuild(); });
}

void MonoDatePicker::selectionDidChange()
{
    m_model.selectionDidChange();
    rebuild();
}

void MonoDatePicker::pick(const QDateTime &day)
{
    m_model.pick(day);
    rebuild();
    if (m_onPick)
        m_onPick();
}

void MonoDatePicker::applyTheme()
{
    const bool highContrast = DesignWidget::isHighContrast();
    m_title->setFont(Theme::font(Typo::body, QFont::DemiBold));
    QPalette titleColours = m_title->palette();
    titleColours.setColor(QPalette::WindowText,
                          Theme::color(highContrast ? Color::textPrimary() : Color::primary.withOpacity(0.85)));
    m_title->setPalette(titleColours);

    const QStringList symbols = m_model.weekdaySymbols();
    const QLocale locale;
    for (int i = 0; i < m_weekdays.size(); ++i) {
        QLabel *head = m_weekdays.at(i);
        head->setText(locale.toUpper(symbols.value(i)));
        head->setFont(Theme::font(Typo::micro, QFont::DemiBold));
        QPalette colours = head->palette();
        colours.setColor(QPalette::WindowText, Theme::color(Color::textTertiary()));
        head->setPalette(colours);
    }
}

void MonoDatePicker::rebuild()
{
    applyTheme();
    m_title->setText(m_model.monthTitle());
    m_today->update();

    // Keep keyboard focus on the grid when a pick or a page replaces it.
    const bool gridHadFocus = std::any_of(m_days.cbegin(), m_days.cend(),
                                          [](const QAbstractButton *cell) { return cell->hasFocus(); });
    for (QAbstractButton *cell : std::as_const(m_days)) {
        // Possibly the cell whose click is being handled: gone once it returns.
        m_grid->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    m_days.clear();
    const QList<DayCellState> cells = m_model.cells();
    for (int k = 0; k < cells.size(); ++k) {
        auto *cell = new DayCellButton(cells.at(k), this);
        const QDateTime date = cells.at(k).date;
        connect(cell, &QAbstractButton::clicked, this, [this, date] { pick(date); });
        m_grid->addWidget(cell, k / 7, k % 7);
        m_days.append(cell);
    }
    if (gridHadFocus) {
        for (QAbstractButton *cell : std::as_const(m_days)) {
            if (static_cast<DayCellButton *>(cell)->state().isSelected)
                cell->setFocus(Qt::OtherFocusReason);
        }
    }
    adjustSize();
}
