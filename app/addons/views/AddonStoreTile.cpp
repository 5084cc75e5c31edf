#include "addons/views/AddonStoreTile.h"

#include "addons/views/AddonStoreControls.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

AddonStoreTile::AddonStoreTile(const AddonDescriptor &descriptor, bool installed, std::function<void()> action,
                               QWidget *parent)
    : QAbstractButton(parent), m_descriptor(descriptor), m_installed(installed), m_action(std::move(action))
{
    setObjectName(QStringLiteral("addon-store-card-") + descriptor.id);
    setFocusPolicy(Qt::StrongFocus);
    setText(localized(descriptor.name));
    setAccessibleName(localized(descriptor.name));
    setAccessibleDescription(localized(QStringLiteral("View add-on details")));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new AddonStoreIcon(descriptor.icon, 56, this), 0, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(new AddonInstallationBadge(descriptor.availability, installed, this), 0, Qt::AlignTop);
    column->addLayout(top);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *name = new QLabel(localized(descriptor.name), this);
    name->setObjectName(QStringLiteral("addon-tile-name"));
    name->setTextFormat(Qt::PlainText);
    auto *summary = new QLabel(localized(descriptor.summary), this);
    summary->setObjectName(QStringLiteral("addon-tile-summary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    texts->addWidget(name);
    texts->addWidget(summary);
    column->addLayout(texts);

    auto *scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(8);
    scopeRow->addWidget(new AddonScopeBadge(descriptor.scope, this));
    scopeRow->addStretch(1);
    auto *chevron = new AddonSymbolLabel(QStringLiteral("chevron.right"), QString(), Typo::micro, Color::textTertiary(),
                                         false, this);
    scopeRow->addWidget(chevron);
    column->addLayout(scopeRow);
    column->addWidget(new AddonPlatformBadges(descriptor, this));

    auto applyTheme = [this, name, summary] {
        name->setFont(Theme::font(Typo::title, QFont::DemiBold));
        summary->setFont(Theme::font(Typo::bodyLarge));
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Color::textPrimary()));
        name->setPalette(palette);
        palette.setColor(QPalette::WindowText, Theme::color(Color::textSecondary()));
        summary->setPalette(palette);
        // Two lines are always reserved so that the tiles of a row line up.
        summary->setFixedHeight(2 * QFontMetrics(summary->font()).lineSpacing());
        update();
    };
    applyTheme();
    DesignWidget::followTheme(this, applyTheme);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}


void AddonStoreTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, Theme::color(m_hovered ? Color::softSurface(0.04) : Color::cardBg()));
    painter.setPen(QPen(Theme::color(m_hovered ? Color::textTertiary() : Color::hairline()), 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
        painter.setPen(QPen(Theme::color(Color::interactiveAccent()), 2));
        painter.drawPath(ring);
    }
}

void AddonStoreTile::keyPressEvent(QKeyEvent *event)
{
    // Space is the button's own key; Return and Enter open the tile too, as
    // the detail page is the only thing it does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AddonStoreTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AddonStoreTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
