#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

class AppState;
class AppStateHolder;
class AppUpdater;
class MenuCommands;
class QCloseEvent;

// The one window of the application. Its content is the storage question
// (CredentialStorageDisclosureView) while the first-run choice of where
// secrets are kept is pending, otherwise the root view (ContentView); the
// root view, and with it the loading of the account, starts only once the
// choice is made. The content belongs to one account session: when the
// holder installs a new state the whole view tree is built again around it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumHeight = 520;

    MainWindow(AppStateHolder &holder, AppUpdater &updater, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The view shown now (the disclosure view or the root view).
    QWidget *contentView() const { return m_content; }
    bool showsCredentialStorageDisclosure() const;
    MenuCommands &menuCommands() const { return *m_commands; }

    // Asked when the window is to be closed (closing it quits): true lets it
    // close now; false keeps it open (a quit may follow later).
    std::function<bool()> closeRequested;

signals:
    // The content of a new account session was built (also the first).
    void sessionContentShown(AppState *state);
    // The storage question was answered (or was never pending) for `state`.
    void credentialStorageDisclosureSettled(AppState *state);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildContent(AppState &state);
    void showContentFor(AppState &state);

    AppStateHolder &m_holder;
    AppUpdater &m_updater;
    MenuCommands *m_commands = nullptr;
    // Owns everything of one session: the shown view, the storage question
    // and the icon follower. Replaced wholesale for a new session.
    QPointer<QWidget> m_session;
    QPointer<QWidget> m_content;
};
