#include "shell/views/SidebarRow.h"

#include "design/Typo.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QTransform>

namespace {

constexpr int kSidebarRowIconSide = 16;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SidebarRow::SidebarRow(Content content, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    setObjectName(QStringLiteral("sidebarRow"));
    setToolTip(m_content.toolTip);
    const QColor secondary = Theme::color(ColorToken::textSecondary);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8 + m_content.indentation, 4, 8, 4);
    m_layout->setSpacing(6);

    // The chevron (or, on other top-level rows, the room it takes) sits 2
    // points before the symbol, so all top-level symbols line up.
    auto *lead = new QHBoxLayout;
    lead->setSpacing(2);
    m_layout->addLayout(lead);
    if (m_content.expanded) {
        const bool expanded = *m_content.expanded;
        m_disclosure = new QToolButton(this);
        m_disclosure->setAutoRaise(true);
        m_disclosure->setFixedSize(12, 12);
        m_disclosure->setIconSize(QSize(10, 10));
        QPixmap chevron = SymbolIcons::pixmap(QStringLiteral("chevron.right"), points(Typo::micro), secondary,
                                              devicePixelRatioF());
        if (expanded)
            chevron = chevron.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        m_disclosure->setIcon(QIcon(chevron));
        m_disclosure->setProperty("rotationDegrees", expanded ? 90 : 0);
        m_disclosure->setAccessibleName(expanded ? tr("Collapse") : tr("Expand"));
        m_disclosure->setFocusPolicy(Qt::NoFocus);
        m_disclosure->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        connect(m_disclosure, &QToolButton::clicked, this, &SidebarRow::expansionToggled);
        lead->addWidget(m_disclosure);
    } else if (m_content.indentation == 0) {
        lead->addSpacing(12);
    }

    if (!m_content.symbol.isEmpty()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(SymbolIcons::pixmap(m_content.symbol, kSidebarRowIconSide,
                                            m_content.secondaryText ? secondary : Theme::color(Color::primary),
                                            devicePixelRatioF()));
        icon->setFixedSize(kSidebarRowIconSide, kSidebarRowIconSide);
        icon->setProperty("symbolName", m_content.symbol);
        icon->setObjectName(QStringLiteral("sidebarRowIcon"));
        lead->addWidget(icon);
    }

    m_title = plainLabel(m_content.title, this);
    m_title->setFont(m_content.secondaryText ? Theme::font(Typo::meta) : Theme::font(Typo::bodyLarge));
    if (m_content.secondaryText) {
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, secondary);
        m_title->setPalette(palette);
    }
    m_layout->addWidget(m_title, 1);

    for (const QString &marker : m_content.markers) {
        auto *label = plainLabel(marker, this);
        label->setObjectName(QStringLiteral("sidebarRowMarker"));
        label->setFont(Theme::font(Typo::micro));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondary);
        label->setPalette(palette);
        m_layout->addWidget(label);
    }

    m_badge = plainLabel(QString::number(m_content.badge), this);
    m_badge->setObjectName(QStringLiteral("sidebarRowBadge"));
    m_badge->setFont(Theme::font(Typo::meta, QFont::DemiBold));
    m_badge->setVisible(m_content.badge != 0);
    m_layout->addWidget(m_badge);
}

void SidebarRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SidebarRow::setAccessory(QWidget *accessory)
{
    accessory->setParent(this);
    m_layout->insertWidget(m_layout->indexOf(m_badge), accessory);
}

void SidebarRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    emit activated();
}

void SidebarRow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menuProvider) {
        event->ignore();
        return;
    }
    // Parented to the window, not the row: choosing an item may rebuild the
    // list and delete this row while the menu is still closing.
    auto *menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menuProvider(*menu);
    menu->popup(event->globalPos());
    event->accept();
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
    painter.fillPath(path, Theme::color(ColorToken::fillTertiary));
}
