#include "shell/views/OnboardingAccountMenu.h"

#include "accounts/MailAccountRegistry.h"
#include "design/ColorTokens.h"
#include "design/Typo.h"
#include "design/views/DesignWidget.h"
#include "design/views/LiteralMenuText.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "shell/core/AccountMenuNames.h"
#include "state/AppState.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int kHeight = 30;
constexpr int kOnboardingAccountMenuHorizontalPadding = 12;
constexpr qreal kCornerRadius = 6;

} // namespace

OnboardingAccountMenu::OnboardingAccountMenu(AppState &state, QWidget *parent)
    : QToolButton(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("onboardingAccountMenu"));
    setToolTip(localized(QStringLiteral("Switch accounts")));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFixedHeight(kHeight);

    auto *menu = new QMenu(this);
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });

    const auto watch = [this](auto &property) { property.onChanged(this, [this] { scheduleRefresh(); }); };
    watch(state.mailSyncStatus().isSyncing);
    watch(state.accountSession().accountSwitchInProgress);
    watch(state.accountConnection().username);
    if (MailAccountRegistry *registry = state.accountRegistry())
        connect(registry, &MailAccountRegistry::profilesChanged, this, [this] { scheduleRefresh(); });

    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
    refresh();
}

void OnboardingAccountMenu::applyTheme()
{
    setFont(Theme::font(Typo::meta, QFont::Medium));
    setIcon(SymbolIcons::icon(QStringLiteral("person.crop.circle"), points(Typo::meta) + 3,
                              Theme::color(Color::textPrimary())));
    update();
}

void OnboardingAccountMenu::scheduleRefresh()
{
    m_refreshLater.schedule();
}

void OnboardingAccountMenu::refresh()
{
    m_refreshLater.cancel();
    setText(literalMenuText(
        AccountMenuNames::onboardingCurrentLabel(m_state, AccountMenuNames::registeredProfiles(m_state))));
    if (!menu()->isVisible())
        rebuildMenu();
}

void OnboardingAccountMenu::rebuildMenu()
{
    QMenu *entries = menu();
    entries->clear();
    const bool busy = m_state.mailSyncStatus().isSyncing() || m_state.accountSession().accountSwitchInProgress();

    for (const MailAccountProfile &profile : AccountMenuNames::registeredProfiles(m_state)) {
        const bool inUse = profile.id == m_state.accountProfileID();
        QAction *row = entries->addAction(literalMenuText(AccountMenuNames::onboardingLabel(profile)));
        row->setData(profile.id);
        if (inUse)
            row->setIcon(SymbolIcons::icon(QStringLiteral("checkmark"), 14, Theme::color(Color::textPrimary())));
        row->setEnabled(!inUse && !busy);
        const QUuid id = profile.id;
        connect(row, &QAction::triggered, this, [this, id] { m_state.accountSwitching().requestAccountSwitch(id); });
    }
    entries->addSeparator();
    QAction *connectAnother = entries->addAction(localized(QStringLiteral("Connect to a different account…")));
    connectAnother->setEnabled(!m_state.isStandaloneDemoMode() && !busy);
    connect(connectAnother, &QAction::triggered, this, [this] { m_state.accountSession().showAddAccount.set(true); });
}

QString OnboardingAccountMenu::labelText() const
{
    return AccountMenuNames::onboardingCurrentLabel(m_state, AccountMenuNames::registeredProfiles(m_state));
}

QSize OnboardingAccountMenu::sizeHint() const
{
    const int side = iconSize().height();
    const QString name = AccountMenuNames::onboardingCurrentLabel(m_state, AccountMenuNames::registeredProfiles(m_state));
    return {kOnboardingAccountMenuHorizontalPadding * 2 + side + 6 + fontMetrics().horizontalAdvance(name), kHeight};
}

void OnboardingAccountMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    QColor fill = Theme::color(Color::cardBg());
    fill.setAlphaF(fill.alphaF() * 0.9);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(Theme::color(Color::hairline()), 1));
    painter.drawPath(shape);

    const int side = iconSize().height();
    int x = kOnboardingAccountMenuHorizontalPadding;
    const QPixmap glyph = icon().pixmap(side, side);
    painter.drawPixmap(x, (height() - side) / 2, glyph);
    x += side + 6;
    painter.setPen(Theme::color(Color::textPrimary()));
    painter.setFont(font());
    const QRect textRect(x, 0, width() - x - kOnboardingAccountMenuHorizontalPadding, height());
    // The name is outside text: drawn as it is, never as a mnemonic.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(AccountMenuNames::onboardingCurrentLabel(
                                                  m_state, AccountMenuNames::registeredProfiles(m_state)),
                                              Qt::ElideRight, textRect.width()));
}
