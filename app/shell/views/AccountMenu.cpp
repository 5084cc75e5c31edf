#include "shell/views/AccountMenu.h"

#include "accounts/MailAccountRegistry.h"
#include "design/ColorTokens.h"
#include "design/views/LiteralMenuText.h"
#include "design/views/QuorvexMark.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "shell/core/AccountMenuNames.h"
#include "state/AppState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>

AccountMenu::AccountMenu(AppState &state, QWidget *parent)
    : QToolButton(parent)
    , m_state(state)
    , m_tile(new QuorvexMarkTile(22, false, QuorvexMarkMotion::openCircuit, this, state.sharedClock()))
    , m_name(new QLabel(this))
{
    setObjectName(QStringLiteral("accountMenu"));
    setToolTip(localized(QStringLiteral("Switch accounts")));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);

    m_tile->setAccessibleName(QString());
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 10, 2);
    row->setSpacing(7);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 0, Qt::AlignVCenter);

    auto *menu = new QMenu(this);
    menu->setToolTipsVisible(true);
    setMenu(menu);
    // Reopening the menu always shows the registry as it is now.
    connect(menu, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });

    const auto watch = [this](auto &property) { property.onChanged(this, [this] { scheduleRefresh(); }); };
    watch(state.mailSyncStatus().isSyncing);
    watch(state.assistantConsent().isAIProcessing);
    watch(state.accountSession().accountSwitchInProgress);
    watch(state.accountConnection().senderDisplayName);
    watch(state.collaborationAccess().teamAvailabilitySupported);
    watch(state.sharedRecords().teamAvailabilityPreferences);
    if (MailAccountRegistry *registry = state.accountRegistry())
        connect(registry, &MailAccountRegistry::profilesChanged, this, [this] { scheduleRefresh(); });

    refresh();
}

QString AccountMenu::labelText() const
{
    return m_name->text();
}

bool AccountMenu::markIsBusy() const
{
    return m_tile->mark()->isBusy();
}

void AccountMenu::scheduleRefresh()
{
    m_refreshLater.schedule();
}

void AccountMenu::refresh()
{
    m_refreshLater.cancel();
    const bool calm = m_state.standardDefaults().boolean(calmAppMarkKey).value_or(false);
    const bool working = m_state.mailSyncStatus().isSyncing() || m_state.assistantConsent().isAIProcessing()
                         || m_state.accountSession().accountSwitchInProgress();
    m_tile->mark()->setBusy(!calm && working);
    m_name->setText(AccountMenuNames::currentAccountName(m_state, AccountMenuNames::registeredProfiles(m_state)));
    setMinimumSize(layout()->sizeHint());
    if (!menu()->isVisible())
        rebuildMenu();
}

void AccountMenu::rebuildMenu()
{
    QMenu *entries = menu();
    entries->clear();

    const bool switchingBlocked
        = m_state.mailSyncStatus().isSyncing() || m_state.accountSession().accountSwitchInProgress();
    for (const MailAccountProfile &profile : AccountMenuNames::registeredProfiles(m_state)) {
        QAction *row = entries->addAction(literalMenuText(AccountMenuNames::accountName(m_state, profile)));
        row->setData(profile.id);
        if (profile.id == m_state.accountProfileID())
            row->setIcon(SymbolIcons::icon(QStringLiteral("checkmark"), 14, Theme::color(Color::textPrimary())));
        row->setEnabled(!switchingBlocked);
        const QUuid id = profile.id;
        connect(row, &QAction::triggered, this, [this, id] { m_state.accountSwitching().requestAccountSwitch(id); });
    }
    entries->addSeparator();

    // Shortcuts are shown for reference and act only inside the open menu;
    // the menu bar owns them for the window.
    const auto addEntry = [this, entries](const QString &text, const QKeySequence &keys, std::function<void()> act) {
        QAction *entry = entries->addAction(text);
        if (!keys.isEmpty()) {
            entry->setShortcut(keys);
            entry->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(entry, &QAction::triggered, this, [act = std::move(act)] { act(); });
        return entry;
    };
    addEntry(localized(QStringLiteral("Manage Add-ons…")), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A),
             [this] { m_state.navigation().mode.set(AppMode::addons); });
    if (AccountMenuNames::teamCanSetAvailability(m_state)) {
        QAction *availability = addEntry(localized(QStringLiteral("My availability…")), {}, [this] {
            m_state.sharedRecords().teamAvailabilityEditorOpen.set(true);
        });
        // The availability editor is not part of this version.
        availability->setEnabled(false);
        availability->setToolTip(localized(QStringLiteral("Availability cannot be edited in this version yet.")));
    }
    addEntry(literalMenuText(localized(QStringLiteral("Manage accounts & keys…"))), {},
             [this] { m_state.navigation().showSettings.set(true); });
    addEntry(localized(QStringLiteral("Settings…")), QKeySequence(Qt::CTRL | Qt::Key_Comma),
             [this] { m_state.navigation().showSettings.set(true); });
}
