#include "state/AssistantPresentationState.h"

#include "assistant/AIChatEngine.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"

AssistantPresentationState::AssistantPresentationState(AppState &state)
    : m_state(state)
{
    StatePersistence::persist(showAIChat, m_state.standardDefaults(), showAIChatKey);
}

AssistantPresentationState::~AssistantPresentationState() = default;

void AssistantPresentationState::restore()
{
    showAIChat.restore(m_state.standardDefaults().boolean(showAIChatKey).value_or(false));
}

AIChatEngine &AssistantPresentationState::chat()
{
    if (!m_chat)
        m_chat = std::make_unique<AIChatEngine>(m_state);
    return *m_chat;
}
