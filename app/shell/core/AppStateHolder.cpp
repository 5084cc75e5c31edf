#include "shell/core/AppStateHolder.h"

#include "state/AppState.h"

AppStateHolder::AppStateHolder(std::unique_ptr<AppState> initial, QObject *parent)
    : QObject(parent)
    , m_state(std::move(initial))
{
}

AppStateHolder::~AppStateHolder() = default;

void AppStateHolder::replace(std::unique_ptr<AppState> next)
{
    std::unique_ptr<AppState> previous = std::exchange(m_state, std::move(next));
    emit replaced(m_state.get());
    // Views of the previous session may still be unwinding a handler that
    // reaches into it: let the event loop finish first.
    if (previous)
        previous.release()->deleteLater();
}
