#pragma once

#include "shell/core/AccountSwitchRunner.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

class AppState;
class AppStateHolder;
class AppTerminationCoordinator;
class AppUpdater;
class ApplicationLinkRouter;
class GlobalHotKeys;
class MainWindow;
class NotificationManager;
class QMessageBox;
class TeamInvitationCoordinator;

// The application object: owns the one account state (through its holder),
// the invitation coordinator and the update driver for the life of the
// process, builds the main window, wires the handlers every session relies on
// (links, notifications, invitation restore, account switches) and decides
// whether and when the process may quit. Main thread only.
class QuorvexMailApp : public QObject
{
    Q_OBJECT
public:
    // What the application is built from; live() is the running desktop's.
    struct Services
    {
        AccountSwitchRunner::StateFactory stateFactory;
        std::shared_ptr<GlobalHotKeys> hotKeys;
        AppTerminationCoordinator *termination = nullptr; // not owned
        NotificationManager *notifications = nullptr;     // not owned; none: no notifications

        static Services live();
    };

    explicit QuorvexMailApp(Services services, QObject *parent = nullptr);
    ~QuorvexMailApp() override;

    // The key the current account session's quit-time handlers are
    // registered under: fixed for the process, so only the newest session's
    // handlers are held.
    static QUuid appStateTerminationRegistrationID();

    void show();

    AppStateHolder &holder() { return *m_holder; }
    AppState &appState();
    TeamInvitationCoordinator &invitations() { return *m_invitations; }
    AppUpdater &updater() { return *m_updater; }
    MainWindow &window() { return *m_window; }
    ApplicationLinkRouter &router() { return *m_router; }
    AccountSwitchRunner &switches() { return *m_switches; }

    // A link reached the application (from the command line or another launch).
    void openLink(const QString &link);

    // The user asked to quit (window closed, quit command, desktop logout):
    // asks admission, then flushes within the coordinator's limit and quits.
    void requestQuit();
    // The alert of a refused quit while it is shown.
    QMessageBox *quitRefusalAlert() const;
    bool isQuitAdmitted() const { return m_quitAdmitted; }

    // Ends the process once the quit is admitted and flushed; tests replace it.
    std::function<void()> terminate;

    static inline const QString kStayOpenMessage = QStringLiteral("Quorvex Lab needs to stay open");
    static inline const QString kOpenCollaborationSettings = QStringLiteral("Open Collaboration Settings");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveHotKeys(AppState &state);
    void registerTerminationHandlers(AppState &state);
    void hookUpNotifications();
    void refuseQuit(const QString &sentence);

    Services m_services;
    std::unique_ptr<AppStateHolder> m_holder;
    TeamInvitationCoordinator *m_invitations = nullptr;
    AppUpdater *m_updater = nullptr;
    AccountSwitchRunner *m_switches = nullptr;
    ApplicationLinkRouter *m_router = nullptr;
    std::unique_ptr<MainWindow> m_window;
    QPointer<QMessageBox> m_refusalAlert;
    bool m_askingAdmission = false;
    bool m_quitAdmitted = false;
};
