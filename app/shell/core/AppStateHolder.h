#pragma once

#include <QObject>

#include <memory>

class AppState;

// The one account state of the running application. Views, link handlers and
// notification handlers reach the account through the holder, so an account
// switch, which replaces the state wholesale, is seen everywhere at once.
class AppStateHolder : public QObject
{
    Q_OBJECT
public:
    explicit AppStateHolder(std::unique_ptr<AppState> initial, QObject *parent = nullptr);
    ~AppStateHolder() override;

    AppState &current() const { return *m_state; }

    // Installs `next` and announces it; the previous state is deleted once
    // every receiver of replaced() has let go of it (later, on the event loop).
    void replace(std::unique_ptr<AppState> next);

signals:
    // The window rebuilds its content around `state` (a new session).
    void replaced(AppState *state);

private:
    std::unique_ptr<AppState> m_state;
};
