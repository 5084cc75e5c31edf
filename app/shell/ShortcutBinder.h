#pragma once

#include "shell/core/BindableAction.h"

#include <QHash>
#include <QObject>

class KeyboardSettingsState;
class QAction;
class QWidget;

// The rebindable actions of a window: one QAction per action, added to the
// window so its shortcut works wherever focus is inside it, and given the
// user's binding again whenever the bindings change. Menus and toolbars add
// the same QAction objects, so they show the shortcut in effect. Lives as
// long as the window it was made for (its parent); the keyboard settings must
// outlive it or be destroyed together with the account state.
class ShortcutBinder : public QObject
{
    Q_OBJECT
public:
    ShortcutBinder(KeyboardSettingsState &settings, QWidget *window);

    QAction *action(BindableAction action) const;

    // Gives every action the binding now in effect; runs by itself on every
    // change of the bindings.
    void refresh();

private:
    KeyboardSettingsState &m_settings;
    QHash<BindableAction, QAction *> m_actions;
};
