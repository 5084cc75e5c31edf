#include "assistant/AIChatEngine.h"

AIChatEngine::AIChatEngine(AppState &appState)
    : m_appState(appState)
{
}

void AIChatEngine::clear()
{
    ++m_resetCount;
}

QFuture<void> AIChatEngine::shutdown()
{
    return QtFuture::makeReadyFuture();
}
