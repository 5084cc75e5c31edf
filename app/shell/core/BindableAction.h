#pragma once

#include "domain/RawValue.h"
#include "shell/KeyBinding.h"

#include <QList>
#include <QString>

#include <optional>

// The application actions whose shortcuts the user may rebind. The raw text is
// the action's id, the member name under which a rebinding is stored. The
// declared order is the order of every conflict check.
enum class BindableAction {
    commandPalette,
    searchEverything,
    addToNotebook,
    logWork,
    makeTaskFromEmail,
    syncNow,
    toggleAssistant,
    previousEmail,
    nextEmail,
    shortcutHelp,
};

QString toRaw(BindableAction action);
template<>
std::optional<BindableAction> fromRaw<BindableAction>(const QString &raw);

// Every action in declared order.
QList<BindableAction> allBindableActions();

// The action's name on the keyboard-shortcut sheet and in conflict messages.
QString title(BindableAction action);

// The binding that applies while the user has not rebound the action.
KeyBinding defaultBinding(BindableAction action);
