#pragma once

#include <QFuture>
#include <QtGlobal>

class AppState;

// The assistant engine of one account: routes questions to the retrieval
// tools and streams answers. For now it holds no conversation yet; it exists
// so that the state can own exactly one engine for its whole life.
class AIChatEngine
{
public:
    // Without a responder of its own, the engine obtains its language-model
    // clients from the state's settings.
    explicit AIChatEngine(AppState &appState);
    AIChatEngine(const AIChatEngine &) = delete;
    AIChatEngine &operator=(const AIChatEngine &) = delete;

    AppState &appState() const { return m_appState; }

    // Drops the current conversation; views watching resetCount() start over.
    void clear();
    quint64 resetCount() const { return m_resetCount; }

    // Cancels the running turn and finishes once it has ended (before the
    // account's session is torn down). The engine runs no turn of its own yet,
    // so there is nothing to wait for.
    QFuture<void> shutdown();

private:
    AppState &m_appState;
    quint64 m_resetCount = 0;
};
