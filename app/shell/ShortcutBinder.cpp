#include "shell/ShortcutBinder.h"

#include "state/KeyboardSettingsState.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

ShortcutBinder::ShortcutBinder(KeyboardSettingsState &settings, QWidget *window)
    : QObject(window)
    , m_settings(settings)
{
    Q_ASSERT(window);
    for (const BindableAction bindable : allBindableActions()) {
        auto *action = new QAction(title(bindable), window);
        action->setObjectName(toRaw(bindable));
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        m_actions.insert(bindable, action);
    }
    refresh();
    settings.keyBindings.onChanged(this, [this]() { refresh(); });
}

QAction *ShortcutBinder::action(BindableAction action) const
{
    return m_actions.value(action);
}

void ShortcutBinder::refresh()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setShortcut(QKeySequence(m_settings.shortcut(it.key()).keyCombination()));
}
