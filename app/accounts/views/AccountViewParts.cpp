#include "accounts/views/AccountViewParts.h"

#include "design/views/DesignWidget.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace AccountViewParts {

void restyle(QLabel *label, Typo typo, const DynamicColor &colour, QFont::Weight weight)
{
    label->setFont(Theme::font(typo, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(colour));
    palette.setColor(QPalette::Text, Theme::color(colour));
    label->setPalette(palette);
}

QLabel *textLabel(const QString &text, Typo typo, const std::function<DynamicColor()> &colour, QWidget *parent,
                  QFont::Weight weight, bool wraps)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    restyle(label, typo, colour(), weight);
    DesignWidget::followTheme(label, [label, typo, colour, weight] { restyle(label, typo, colour(), weight); });
    return label;
}

SymbolView::SymbolView(const QString &name, Typo typo, std::function<DynamicColor()> colour, QWidget *parent)
    : QWidget(parent), m_name(name), m_typo(typo), m_colour(std::move(colour))
{
    setObjectName(QStringLiteral("symbol-") + name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    DesignWidget::followTheme(this, [] {});
}

void SymbolView::setName(const QString &name)
{
    m_name = name;
    setObjectName(QStringLiteral("symbol-") + name);
    update();
}

void SymbolView::setColour(std::function<DynamicColor()> colour)
{
    m_colour = std::move(colour);
    update();
}

QSize SymbolView::sizeHint() const
{
    const int side = points(m_typo) + 2;
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    SymbolIcons::paint(painter, square, m_name, Theme::color(m_colour()));
}

RoundedPanel::RoundedPanel(double radius, std::function<DynamicColor()> fill, std::function<DynamicColor()> border,
                           QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_border(std::move(border))
{
    DesignWidget::followTheme(this, [] {});
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the edge: inset by half the line width.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, m_radius, m_radius);
    painter.fillPath(path, Theme::color(m_fill()));
    painter.setPen(QPen(Theme::color(m_border()), 1.0));
    painter.drawPath(path);
}

} // namespace AccountViewParts
