#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// The filter of a task list. The raw text is the scope's name.
enum class TodoListScope {
    active,    // "Active": open tasks and tasks completed since the start of today
    backlog,   // "Set Aside": set-aside tasks
    completed, // "Completed"
    dismissed, // "Dismissed": dismissed tasks and tasks marked as not a task
    all,       // "All"
};

QString toRaw(TodoListScope scope);
template<>
std::optional<TodoListScope> fromRaw<TodoListScope>(const QString &raw);

QList<TodoListScope> allTodoListScopes();

// The label of the scope picker, from the string table. It differs from the
// name only for `backlog`, whose label reminds that setting aside teaches
// nothing.
QString pickerLabel(TodoListScope scope);

inline size_t qHash(TodoListScope scope, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(scope), seed);
}
