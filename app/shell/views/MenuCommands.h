#pragma once

#include "domain/AppMode.h"
#include "shell/core/BindableAction.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class AppState;
class AppStateHolder;
class AppUpdater;
class QAction;
class QMainWindow;
class QMenu;
class ShortcutBinder;

// The menu bar of the main window: every command reaches the current account
// state through the holder, so an account switch is seen at once.
//
// Menus: File (the new item, notebook, work clock, quick capture, task from
// mail), Edit (search, command palette, settings), View (the spaces and
// add-ons, the assistant sidebar, mail navigation, the weekly recap, sync)
// and Help (keyboard shortcuts, updates). The rebindable commands are the
// QActions of a ShortcutBinder made for the current state, so a rebound
// shortcut acts at once; the binder is replaced with the state.
//
// Titles, presence and enabled states are evaluated again whenever a value
// they read changes, when a menu opens and when the holder replaces the
// state. An item that needs an add-on is absent (hidden and disabled) while
// the add-on is off; a disabled item's shortcut does not act.
class MenuCommands : public QObject
{
    Q_OBJECT
public:
    MenuCommands(QMainWindow &window, AppStateHolder &holder, AppUpdater &updater);
    ~MenuCommands() override;

    QMenu *fileMenu() const { return m_file; }
    QMenu *editMenu() const { return m_edit; }
    QMenu *viewMenu() const { return m_view; }
    QMenu *helpMenu() const { return m_help; }
    // The rebindable actions of the current state (toolbars may add them).
    ShortcutBinder *shortcutBinder() const { return m_binder; }
    // The menu item of a rebindable command.
    QAction *action(BindableAction action) const;

    // Re-evaluates every title, shortcut, presence and enabled state now.
    void refresh();

private:
    struct SpaceItem
    {
        QAction *action;
        QString key; // "mode-<space>" or "addon-<id>"
    };

    void buildMenus();
    void attach(AppState &state);
    void replaceBinder(AppState &state);
    void observe(AppState &state);
    void runBindable(BindableAction action);
    void refreshSpaceItems(AppState &state);
    void placeBindable(QMenu *menu, BindableAction action);

    AppState &state() const;

    QMainWindow &m_window;
    AppStateHolder &m_holder;
    AppUpdater &m_updater;
    ShortcutBinder *m_binder = nullptr;
    // Parent of every connection to the current state; replaced with it.
    QObject *m_stateScope = nullptr;

    QMenu *m_file = nullptr;
    QMenu *m_edit = nullptr;
    QMenu *m_view = nullptr;
    QMenu *m_help = nullptr;

    QAction *m_newItem = nullptr;
    QAction *m_stopWork = nullptr;
    QAction *m_quickLog = nullptr;
    QAction *m_quickAsk = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_spacesEnd = nullptr; // the separator after the space and add-on items
    QAction *m_weeklyRecap = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QList<SpaceItem> m_spaceItems;
};
