#pragma once

#include "state/ObservableProperty.h"

#include <QUuid>

#include <memory>
#include <optional>

class AIChatEngine;
class AppState;

// How the main window, the assistant panel and the intelligence space
// coordinate: the panel's visibility (installation-wide, standard defaults),
// one-shot requests to the intelligence space, and the way back to its
// conversation after following a cited source.
class AssistantPresentationState
{
public:
    explicit AssistantPresentationState(AppState &state);
    ~AssistantPresentationState();

    void restore();

    // The account's assistant engine, made on first use and kept for the life
    // of the state.
    AIChatEngine &chat();

    // Written to the standard defaults on every assignment, so the panel stays
    // as the user left it across restarts, accounts and test profiles.
    ObservableProperty<bool> showAIChat{false};
    // Request counters: the intelligence space acts when the value differs from
    // the one it handled last.
    ObservableProperty<qint64> intelligenceNewChatRequest{0};
    ObservableProperty<qint64> intelligenceDeleteChatRequest{0};
    // A saved conversation for the intelligence space to open; it clears it.
    ObservableProperty<std::optional<QUuid>> pendingIntelligenceSessionReveal;
    // Offers "Return to the Intelligence conversation" after a cited source
    // took the user out of it; the space change handler keeps or clears it.
    ObservableProperty<bool> showsBackToIntelligence{false};

    static inline const QString showAIChatKey = QStringLiteral("showAIChat");

private:
    AppState &m_state;
    std::unique_ptr<AIChatEngine> m_chat;
};
