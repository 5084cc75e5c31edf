#include "domain/TodoListScope.h"

#include "domain/Localized.h"

namespace {

constexpr RawValue::Entry<TodoListScope> kTodoListScopeRawTexts[] = {
    {TodoListScope::active, u"Active"},
    {TodoListScope::backlog, u"Set Aside"},
    {TodoListScope::completed, u"Completed"},
    {TodoListScope::dismissed, u"Dismissed"},
    {TodoListScope::all, u"All"},
};

} // namespace

QString toRaw(TodoListScope scope)
{
    return RawValue::text(kTodoListScopeRawTexts, scope);
}

template<>
std::optional<TodoListScope> fromRaw<TodoListScope>(const QString &raw)
{
    return RawValue::find(kTodoListScopeRawTexts, raw);
}

QList<TodoListScope> allTodoListScopes()
{
    return RawValue::cases(kTodoListScopeRawTexts);
}

QString pickerLabel(TodoListScope scope)
{
    if (scope == TodoListScope::backlog)
        return localized(QStringLiteral("Set Aside · no training"));
    return localized(toRaw(scope));
}
