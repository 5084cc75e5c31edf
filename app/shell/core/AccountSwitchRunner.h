#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class AppStateHolder;

// The application's half of switching accounts and of deleting the bundled
// demo account: the old state checks, stops and reports (AccountSwitching);
// this builds the new state and installs it in the holder, which rebuilds
// the window around it.
//
// It watches the installed state's requestedAccountSwitchID and
// requestedDemoAccountDeletionID (a change to an identifier starts the
// operation; the value found at installation does not), so every request
// passes through AccountSwitching's in-progress guard first. Nothing cancels
// an operation once started. Main thread only.
class AccountSwitchRunner : public QObject
{
    Q_OBJECT
public:
    // Builds the state of an account (none: the registry's active account);
    // `recoverGraphRegistrationTransition` as AppStateFactory::create.
    using StateFactory = std::function<std::unique_ptr<AppState>(const std::optional<QUuid> &accountID,
                                                                 bool recoverGraphRegistrationTransition)>;

    AccountSwitchRunner(AppStateHolder &holder, StateFactory factory, QObject *parent = nullptr);
    ~AccountSwitchRunner() override;

    // Called with a freshly built state before it is installed, after the
    // quick-capture panel was closed; the capture hot keys are applied right
    // after it (the application hands the state its hot-key registry here).
    std::function<void(AppState &)> prepareNewState;

    static inline const QString kInstallationFailedPrefix = QStringLiteral("Could not open the selected account: ");

    // Switches to a registered account. Failures are reported through the old
    // state (accountSwitchFailed), which then stays installed. The future
    // finishes when the switch has ended either way.
    QFuture<void> switchAccount(const QUuid &target);
    // Deletes the demo account; replaces the state only when it is in use.
    QFuture<void> deleteDemoAccount(const QUuid &demoID);

    // A switch asked for from outside the account menus (a notification):
    // requested through the installed state's guard like any other. The
    // future finishes when the switch this request started has ended, or at
    // once when the request was refused or ignored (another one runs).
    QFuture<void> requestAccountSwitch(const QUuid &target);

    bool isRunning() const { return m_running; }

private:
    struct Switch;
    void prepareSwitch(const std::shared_ptr<Switch> &run);
    void buildSwitchedState(const std::shared_ptr<Switch> &run);
    void installSwitchedState(const std::shared_ptr<Switch> &run);
    void failSwitch(const std::shared_ptr<Switch> &run, const QString &description);
    void finishSwitch(const std::shared_ptr<Switch> &run);

    void watch(AppState &state);
    void started();
    void ended();

    AppStateHolder &m_holder;
    StateFactory m_factory;
    bool m_running = false;
    quint64 m_startedCount = 0;
    QFuture<void> m_current;
    QMetaObject::Connection m_switchWatch;
    QMetaObject::Connection m_deletionWatch;
};
