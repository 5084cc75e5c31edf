#pragma once

#include "design/views/ToastBar.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class AppState;
class AppUpdater;
class NativeShellView;
class QStackedLayout;
class QuickCaptureToastTimer;
class SpaceColumns;

// The main window's content once the account is ready: the window shell
// (sidebar, toolbar, assistant pane) around either the settings screen or the
// space area, and the quick-capture confirmation at the bottom edge. It
// records every selected space in the root view's visited set and refreshes
// the data of a space when it becomes selected.
//
// Opening the settings hides the space area instead of discarding it, so
// what the user typed in a space survives a visit to the settings.
class MainInterface : public QWidget
{
    Q_OBJECT
public:
    MainInterface(AppState &state, AppUpdater &updater, QSet<QString> &mountedSpaceIDs, QWidget *parent = nullptr);
    ~MainInterface() override;

    SpaceColumns *spaceColumns() const { return m_columns; }
    // The settings screen while it is shown (built on first use).
    QWidget *settingsView() const { return m_settings; }
    bool showsSettings() const;
    ToastBar *toast() const { return m_toast; }
    QuickCaptureToastTimer &toastTimer() const { return *m_toastTimer; }
    NativeShellView *shell() const { return m_shell; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void modeChanged();
    void showSettingsChanged();
    void toastChanged();
    void placeToast();

    AppState &m_state;
    AppUpdater &m_updater;
    QSet<QString> &m_mountedSpaceIDs;
    QWidget *m_detail;
    QStackedLayout *m_detailLayout;
    SpaceColumns *m_columns;
    QWidget *m_settings = nullptr;
    NativeShellView *m_shell;
    QuickCaptureToastTimer *m_toastTimer;
    QPointer<ToastBar> m_toast;
};
