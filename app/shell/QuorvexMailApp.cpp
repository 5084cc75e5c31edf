#include "shell/QuorvexMailApp.h"

#include "collab/TeamInvitationCoordinator.h"
#include "notifications/NotificationManager.h"
#include "platform/GlobalHotKeys.h"
#include "platform/GuardedContinuation.h"
#include "platform/x11/X11GlobalHotKeys.h"
#include "shell/core/AppStateHolder.h"
#include "shell/core/ApplicationLinkRouter.h"
#include "shell/views/MainWindow.h"
#include "shell/views/MenuCommands.h"
#include "state/AppState.h"
#include "state/AppStateFactory.h"
#include "state/ApplicationSessionServices.h"
#include "update/AppTerminationCoordinator.h"
#include "update/AppUpdater.h"

#include <QApplication>
#include <QLabel>
#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPromise>

namespace {

Q_LOGGING_CATEGORY(lcQuorvexMailApp, "quorvex.shell.app")

} // namespace

QuorvexMailApp::Services QuorvexMailApp::Services::live()
{
    Services services;
    auto environment = std::make_shared<AppStateEnvironment>(AppStateEnvironment::live());
    services.stateFactory = [environment](const std::optional<QUuid> &accountID, bool recover) {
        return AppStateFactory::create(accountID, recover, *environment);
    };
    services.hotKeys = X11GlobalHotKeys::forDesktop();
    environment->sessionServices = std::make_shared<ApplicationSessionServices>(services.hotKeys);
    services.termination = &AppTerminationCoordinator::shared();
    services.notifications = &NotificationManager::shared();
    return services;
}

QUuid QuorvexMailApp::appStateTerminationRegistrationID()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

QuorvexMailApp::QuorvexMailApp(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.stateFactory && m_services.termination);
    terminate = [] { QCoreApplication::exit(0); };
    if (!m_services.hotKeys)
        m_services.hotKeys = GlobalHotKeys::unavailable();

    // The active account of the registry, finishing an interrupted change of
    // its Microsoft registration.
    m_holder = std::make_unique<AppStateHolder>(m_services.stateFactory(std::nullopt, true));
    m_invitations = new TeamInvitationCoordinator(this);
    m_updater = new AppUpdater(this);
    m_switches = new AccountSwitchRunner(*m_holder, m_services.stateFactory, this);
    m_switches->prepareNewState = [this](AppState &state) { giveHotKeys(state); };
    m_router = new ApplicationLinkRouter(*m_holder, *m_invitations, *m_switches, this);

    // The two system-wide capture hot keys.
    giveHotKeys(appState());
    appState().keyboardSettings().applyGlobalCaptureHotKeys();

    m_window = std::make_unique<MainWindow>(*m_holder, *m_updater);
    // Quitting from the menu takes the same road as closing the window.
    QAction *quit = m_window->menuCommands().fileMenu()->addAction(tr("Quit Quorvex Lab"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QuorvexMailApp::requestQuit);
    m_window->closeRequested = [this] {
        if (m_quitAdmitted)
            return true;
        requestQuit();
        return false;
    };
    // Every session (also the first): its quit-time handlers replace the
    // previous session's, then an interrupted invitation is offered again.
    connect(m_window.get(), &MainWindow::sessionContentShown, this, [this](AppState *state) {
        registerTerminationHandlers(*state);
        m_router->restorePendingTeamInvitationIfAvailable();
        hookUpNotifications();
    });
    connect(m_window.get(), &MainWindow::credentialStorageDisclosureSettled, this,
            [this] { m_router->restorePendingTeamInvitationIfAvailable(); });
    // The window built its first content before these connections existed.
    registerTerminationHandlers(appState());
    m_router->restorePendingTeamInvitationIfAvailable();
    hookUpNotifications();

    if (qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { appState().localModelRuntime().stopRuntime(); });
    }
}

QuorvexMailApp::~QuorvexMailApp()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_services.notifications) {
        m_services.notifications->openTeamTaskHandler = nullptr;
        m_services.notifications->openTeamChatHandler = nullptr;
    }
    m_services.termination->unregister(appStateTerminationRegistrationID());
    m_window.reset();
    // The key grabs go before the application object does.
    m_services.hotKeys->unregisterAll();
    appState().keyboardSettings().setGlobalHotKeys(nullptr);
    m_services.hotKeys.reset();
}

AppState &QuorvexMailApp::appState()
{
    return m_holder->current();
}

void QuorvexMailApp::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QuorvexMailApp::openLink(const QString &link)
{
    m_router->openLink(QUrl(link, QUrl::StrictMode));
}

void QuorvexMailApp::giveHotKeys(AppState &state)
{
    state.keyboardSettings().setGlobalHotKeys(m_services.hotKeys);
}

void QuorvexMailApp::registerTerminationHandlers(AppState &state)
{
    QPointer<AppState> held(&state);
    AppTerminationCoordinator &termination = *m_services.termination;
    termination.registerFlush(appStateTerminationRegistrationID(), QStringLiteral("notes and references"),
                              [held]() -> QFuture<void> {
                                  if (!held)
                                      return QtFuture::makeReadyFuture();
                                  // Triage first: settling an action may write notes.
                                  return held->sessionServices()
                                      .finalizeTriageActionsForSessionBoundary()
                                      .then(Continuation::host(), [held](QFuture<void>) {
                                          return held ? held->sessionServices().flushNotePersistence()
                                                      : QtFuture::makeReadyFuture();
                                      })
                                      .unwrap();
                              });
    termination.registerAdmission(appStateTerminationRegistrationID(), QStringLiteral("collaboration access"),
                                  [held]() -> QFuture<std::optional<QString>> {
                                      if (!held)
                                          return QtFuture::makeReadyFuture(std::optional<QString>());
                                      return held->credentials().teamAccessTerminationFailure();
                                  });
}

void QuorvexMailApp::hookUpNotifications()
{
    NotificationManager *notifications = m_services.notifications;
    if (!notifications)
        return;
    if (!notifications->isAvailable())
        notifications->probe();
    // The router looks the state up when a notification is opened, so an
    // opener after an account switch works on the new account.
    notifications->openTeamTaskHandler = [this](const TeamTaskNotificationTarget &target) {
        m_router->openTeamTaskNotification(target);
    };
    notifications->openTeamChatHandler = [this](const TeamChatNotificationTarget &target) {
        m_router->openTeamChatNotification(target);
    };
}

void QuorvexMailApp::requestQuit()
{
    if (m_quitAdmitted || m_askingAdmission || m_refusalAlert || m_services.termination->isTerminating())
        return;
    m_askingAdmission = true;
    m_services.termination->terminationAdmissionFailure().then(
        Continuation::host(), Continuation::guarded(this, [this](const std::optional<QString> &refusal) {
            m_askingAdmission = false;
            if (refusal) {
                refuseQuit(*refusal);
                return;
            }
            m_quitAdmitted = true;
            QPointer<AppState> state(&appState());
            m_services.termination->beginTermination(
                [state](std::function<void()> completion) {
                    Q_UNUSED(completion);
                    // Stopping the local runtime is immediate here; nothing
                    // answers later.
                    if (state)
                        state->localModelRuntime().stopRuntime();
                    return false;
                },
                [this] {
                    qCInfo(lcQuorvexMailApp) << "quit-time writes finished; quitting";
                    if (terminate)
                        terminate();
                });
        }));
}

void QuorvexMailApp::refuseQuit(const QString &sentence)
{
    show();
    auto *alert = new QMessageBox(m_window.get());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(tr("Quorvex Lab"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(kStayOpenMessage);
    alert->setInformativeText(sentence);
    // The sentence may carry outside text (a server's answer): shown as typed.
    if (auto *informative = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    alert->addButton(kOpenCollaborationSettings, QMessageBox::AcceptRole);
    alert->setWindowModality(Qt::WindowModal);
    m_refusalAlert = alert;
    // The check has already opened the collaboration settings: closing the
    // alert leaves the user there.
    alert->open();
}

bool QuorvexMailApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit && !m_quitAdmitted) {
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QMessageBox *QuorvexMailApp::quitRefusalAlert() const
{
    return m_refusalAlert;
}
