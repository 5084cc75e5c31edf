#pragma once

#include "shell/core/HostingWindowTracking.h"
#include "shell/core/RootOverlay.h"
#include "shell/views/LaunchLoadingView.h"
#include "shell/views/MainInterface.h"

#include <QDialog>

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class AppState;
class AppUpdater;
class HostingWindowNumberReader;

// The root view of the main window: the launch view while the account opens
// (with the account menu once opening failed), onboarding, or the main
// interface once the account is ready, with at most one overlay above it. It
// starts opening the account whenever it is shown, tracks the window that
// hosts it and whether that window is full screen, and presents the
// add-account sheet.
//
// Overlays this version has: the command palette and the shortcut help. The
// update screen, weekly recap, global search and notebook capture are not
// built yet, so their requests show nothing and leave the interface usable.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    ContentView(AppState &state, AppUpdater &updater, QWidget *parent = nullptr);
    ~ContentView() override;

    enum class Page { launch, onboarding, main };
    Page page() const { return m_page; }

    LaunchLoadingView *launchView() const { return m_launch; }
    MainInterface *mainInterface() const { return m_main; }
    QWidget *onboardingView() const { return m_onboarding; }
    // The account menu in the top trailing corner, while shown.
    QWidget *accountMenu() const { return m_accountMenu; }
    QWidget *overlay() const { return m_overlay; }
    RootOverlay overlayKind() const { return m_overlayKind; }
    QDialog *addAccountSheet() const { return m_addAccountSheet; }

    // The visited spaces of this account session.
    const QSet<QString> &mountedSpaceIDs() const { return m_mountedSpaceIDs; }
    // The main interface's identity: text size and theme ("1.0-standard").
    QString mainInterfaceIdentity() const;

    // Room under the title bar: 0 in full screen, else 28.
    int titleBarInset() const { return m_isFullScreen ? 0 : 28; }
    bool isFullScreen() const { return m_isFullScreen; }
    std::optional<int> contentHostingWindowNumber() const { return m_tracking.hostingWindowNumber(); }

signals:
    void titleBarInsetChanged(int inset);
    void contentHostingWindowNumberChanged(std::optional<int> number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choosePage();
    void rebuildMainInterfaceIfNeeded();
    void updateOverlay();
    void updateAddAccountSheet();
    void windowReported(std::optional<int> number);
    void syncFullScreenState();
    void layoutChildren();

    AppState &m_state;
    AppUpdater &m_updater;
    QSet<QString> m_mountedSpaceIDs;
    HostingWindowTracking m_tracking;
    HostingWindowNumberReader *m_reader;
    Page m_page = Page::launch;
    QPointer<LaunchLoadingView> m_launch;
    QPointer<QWidget> m_onboarding;
    QPointer<MainInterface> m_main;
    QString m_mainIdentity;
    QPointer<QWidget> m_accountMenu;
    QPointer<QWidget> m_overlay;
    RootOverlay m_overlayKind = RootOverlay::none;
    QPointer<QDialog> m_addAccountSheet;
    QPointer<QWidget> m_watchedWindow;
    bool m_isFullScreen = false;
};
