#pragma once

#include "domain/TodoListScope.h"
#include "tasks/TaskPageSection.h"

#include <QDateTime>
#include <QList>
#include <QString>

class AppState;

// The decisions behind the per-space toolbar controls that are worth keeping
// apart from the widgets: which task scopes a section offers, when the task
// filter counts as narrowed, and the new-mail request.
namespace SpaceToolbarCommands {

// The "Show" choices of the task filter menu: all five scopes for the
// private list, active, completed and all for shared tasks, none for the
// suggestions from mail.
QList<TodoListScope> offeredScopes(TaskPageSection section);
// The filter menu's symbol is the filled one: a scope other than active, or
// (outside the suggestions) "Assigned to me".
bool hasTaskFilter(AppState &state);
// Whether "Show Done Cards" is offered: the board in the active scope, outside
// the suggestions.
bool offersShowDoneCards(AppState &state);

// New Mail works for a configured account and in demo mode, once there is a
// composer to open.
bool newMailEnabled(AppState &state);

// The hour and minute of a moment in local time, "HH:mm" in 24-hour form.
QString timeLabel(const QDateTime &moment);

} // namespace SpaceToolbarCommands
