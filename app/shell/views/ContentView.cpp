#include "shell/views/ContentView.h"

#include "accounts/views/AddAccountView.h"
#include "design/views/EmptyStateView.h"
#include "shell/core/MainInterfaceIdentity.h"
#include "shell/views/CommandPaletteOverlay.h"
#include "shell/views/HostingWindowNumberReader.h"
#include "shell/views/LaunchLoadingView.h"
#include "shell/views/MainInterface.h"
#include "shell/views/OnboardingAccountMenu.h"
#include "shell/views/ShortcutHelpOverlay.h"
#include "shell/views/WindowBackground.h"
#include "design/Typo.h"
#include "state/AppState.h"
#include "update/AppUpdater.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAccountMenuInset = 18;

} // namespace

ContentView::ContentView(AppState &state, AppUpdater &updater, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_updater(updater)
    , m_tracking(state)
    , m_reader(new HostingWindowNumberReader(this))
{
    m_reader->setOnChange([this](std::optional<int> number) { windowReported(number); });

    NavigationState &navigation = m_state.navigation();
    const auto page = [this] { choosePage(); };
    navigation.launchPhase.onChanged(this, page);
    navigation.launchErrorMessage.onChanged(this, page);

    const auto overlays = [this] { updateOverlay(); };
    navigation.showCommandPalette.onChanged(this, overlays);
    navigation.showShortcutHelp.onChanged(this, overlays);
    navigation.showGlobalSearch.onChanged(this, overlays);
    navigation.showNotebookCapture.onChanged(this, overlays);
    navigation.showWeeklyRecap.onChanged(this, overlays);
    m_updater.isPresented.onChanged(this, overlays);

    // A new text size or theme builds the main interface again.
    const auto identity = [this] {
        rebuildMainInterfaceIfNeeded();
        update();
    };
    m_state.appearance().appearance.onChanged(this, identity);
    m_state.appearance().highContrastAccent.onChanged(this, identity);
    m_state.appearance().highContrastPriority.onChanged(this, identity);
    connect(m_state.standardDefaults().suite(), &UserDefaultsSuite::changed, this, [identity](const QString &key) {
        if (key == TextSizeScale::kDefaultsKey)
            identity();
    });

    m_state.accountSession().showAddAccount.onChanged(this, [this] { updateAddAccountSheet(); });

    choosePage();
    updateAddAccountSheet();
}

ContentView::~ContentView()
{
    m_tracking.rootViewGone();
    delete m_addAccountSheet.data();
}

QString ContentView::mainInterfaceIdentity() const
{
    return MainInterfaceIdentity::identity(m_state.standardDefaults().number(TextSizeScale::kDefaultsKey),
                                           m_state.appearance().themeGeneration());
}

void ContentView::choosePage()
{
    const LaunchPhase phase = m_state.navigation().launchPhase();
    const Page next = phase == LaunchPhase::ready        ? Page::main
                      : phase == LaunchPhase::onboarding ? Page::onboarding
                                                         : Page::launch;
    m_page = next;

    if (next == Page::launch && !m_launch)
        m_launch = new LaunchLoadingView(m_state, this);
    if (next != Page::launch)
        delete m_launch.data();

    if (next == Page::onboarding && !m_onboarding) {
        m_onboarding = new EmptyStateView(
            QStringLiteral("envelope"), QStringLiteral("Welcome to Quorvex Lab"),
            QStringLiteral("Setting up a mailbox is not available in this version yet."), this);
    }
    if (next != Page::onboarding)
        delete m_onboarding.data();

    if (next == Page::main)
        rebuildMainInterfaceIfNeeded();
    else
        delete m_main.data();

    // The account menu lets another account be chosen or added: always
    // during onboarding, and over the launch view once opening failed.
    const bool showsMenu = next == Page::onboarding
        || (next == Page::launch && m_state.navigation().launchErrorMessage().has_value());
    if (showsMenu && !m_accountMenu)
        m_accountMenu = new OnboardingAccountMenu(m_state, this);
    if (!showsMenu)
        delete m_accountMenu.data();

    for (QWidget *widget : {static_cast<QWidget *>(m_launch.data()), m_onboarding.data(),
                            static_cast<QWidget *>(m_main.data()), m_accountMenu.data()}) {
        if (widget)
            widget->show();
    }
    updateOverlay();
    layoutChildren();
}

void ContentView::rebuildMainInterfaceIfNeeded()
{
    if (m_page != Page::main)
        return;
    const QString identity = mainInterfaceIdentity();
    if (m_main && identity == m_mainIdentity)
        return;
    delete m_main.data();
    m_mainIdentity = identity;
    m_main = new MainInterface(m_state, m_updater, m_mountedSpaceIDs, this);
    m_main->show();
    m_main->lower();
    updateOverlay();
    layoutChildren();
}

void ContentView::updateOverlay()
{
    // Only the overlays this version has take part; a request for one that
    // is not built shows nothing and must not leave the interface disabled
    // with nothing on top to close it.
    const NavigationState &navigation = m_state.navigation();
    RootOverlayRequests requests;
    requests.showCommandPalette = navigation.showCommandPalette();
    requests.showShortcutHelp = navigation.showShortcutHelp();
    const RootOverlay wanted = m_page == Page::main ? RootOverlayRules::chosen(requests) : RootOverlay::none;

    if (wanted != m_overlayKind) {
        delete m_overlay.data();
        m_overlayKind = wanted;
        switch (wanted) {
        case RootOverlay::commandPalette:
            m_overlay = new CommandPaletteOverlay(m_state, this);
            break;
        case RootOverlay::shortcutHelp:
            m_overlay = new ShortcutHelpOverlay(m_state, this);
            break;
        default:
            break;
        }
        if (m_overlay) {
            m_overlay->setGeometry(rect());
            m_overlay->show();
            m_overlay->raise();
            m_overlay->setFocus();
        }
    }
    if (m_main)
        m_main->setEnabled(m_page != Page::main || !RootOverlayRules::disablesInterface(requests));
}

void ContentView::updateAddAccountSheet()
{
    const bool wanted = m_state.accountSession().showAddAccount();
    if (!wanted) {
        if (m_addAccountSheet) {
            m_addAccountSheet->hide();
            m_addAccountSheet->deleteLater();
            m_addAccountSheet = nullptr;
        }
        return;
    }
    if (m_addAccountSheet)
        return;
    m_addAccountSheet = new QDialog(this);
    m_addAccountSheet->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(m_addAccountSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AddAccountView(m_state, m_addAccountSheet));
    // Dismissing the sheet ends the request.
    connect(m_addAccountSheet, &QDialog::finished, this,
            [this] { m_state.accountSession().showAddAccount.set(false); });
    m_addAccountSheet->open();
}

void ContentView::windowReported(std::optional<int> number)
{
    if (!m_tracking.report(number))
        return;
    emit contentHostingWindowNumberChanged(number);
    syncFullScreenState();
}

void ContentView::syncFullScreenState()
{
    // Watches the window that hosts the content for full-screen changes.
    QWidget *host = window() == this ? nullptr : window();
    if (host != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = host;
        if (m_watchedWindow)
            m_watchedWindow->installEventFilter(this);
    }
    QWidget *top = window();
    const bool fullScreen = m_tracking.hostingWindowNumber() && top->windowHandle()
        && WindowNumbers::number(top) == *m_tracking.hostingWindowNumber() && top->isFullScreen();
    if (fullScreen == m_isFullScreen)
        return;
    m_isFullScreen = fullScreen;
    emit titleBarInsetChanged(titleBarInset());
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        syncFullScreenState();
    return QWidget::eventFilter(watched, event);
}

void ContentView::changeEvent(QEvent *event)
{
    // The root view is its own window (tests, a detached window).
    if (event->type() == QEvent::WindowStateChange)
        syncFullScreenState();
    QWidget::changeEvent(event);
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tracking.rootViewShown();
    syncFullScreenState();
    // Opening starts whenever the root view shows; the state ignores the
    // call while a launch runs or once one succeeded.
    m_state.accountBootstrap().bootstrap();
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), WindowBackground::current());
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ContentView::layoutChildren()
{
    for (QWidget *page : {static_cast<QWidget *>(m_launch.data()), m_onboarding.data(),
                          static_cast<QWidget *>(m_main.data())}) {
        if (page)
            page->setGeometry(rect());
    }
    if (m_accountMenu) {
        const QSize size = m_accountMenu->sizeHint().expandedTo(QSize(0, 0));
        m_accountMenu->setGeometry(width() - kAccountMenuInset - size.width(), kAccountMenuInset, size.width(),
                                   size.height());
        m_accountMenu->raise();
    }
    if (m_overlay) {
        m_overlay->setGeometry(rect());
        m_overlay->raise();
    }
}
