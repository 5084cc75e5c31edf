#pragma once

#include "graph/GraphSignIn.h"
#include "platform/Clock.h"

#include <QList>

#include <chrono>
#include <memory>
#include <mutex>

class HttpTransport;

// The Microsoft sign-in in the desktop's browser. signIn() opens the
// authorize page and waits on its worker until the browser hands the
// redirect quorvexmail://auth?… back to the application (receiveCallback),
// then redeems the code. At most one sign-in waits at a time. Only the exact
// redirect with the waiting sign-in's `state` is taken; every other link, a
// link while nothing waits and a second callback are ignored and logged
// without their query. A closed browser tab is never reported, so a sign-in
// that gets no callback in time ends as cancelled. Thread-safe.
class BrowserGraphSignIn final : public GraphSignIn
{
public:
    // How long a sign-in waits for its callback.
    static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::minutes(10);
    // How often a waiting sign-in looks at its caller's cancellation.
    static constexpr std::chrono::milliseconds kPollInterval{200};

    struct Services
    {
        std::shared_ptr<HttpTransport> http; // null: a network transport of its own
        GraphOAuth::Endpoints endpoints = GraphOAuth::Endpoints::microsoft();
        std::shared_ptr<Clock> clock = Clock::system();
        GraphOAuth::RandomSource random = GraphOAuth::secureRandomSource();
        BrowserOpener openURL; // none: a sign-in cannot start
        std::chrono::milliseconds timeout = kDefaultTimeout;
    };

    explicit BrowserGraphSignIn(Services services);
    ~BrowserGraphSignIn() override;

    // Throws AuthError: clientNotConfigured (before anything is opened),
    // secureRandomUnavailable, signInCouldNotStart (the browser did not open,
    // or another sign-in is waiting: that one goes on), signInCancelled (no
    // callback within the timeout), tokenEndpoint (the callback's
    // error_description), malformedCallback (neither code nor
    // error_description), and the errors of GraphOAuth::requestToken;
    // CancellationError as soon as `cancel` fires.
    GraphOAuth::TokenResponse signIn(const QString &clientID, const CancellationToken *cancel) override;
    // GraphOAuth::accountAddress at this sign-in's profile endpoint.
    QString accountAddress(const QString &accessToken) override;
    bool receiveCallback(const QUrl &url) override;

    // Whether a sign-in waits for its callback now.
    bool isWaiting() const;

    // Replaces the browser opener (the standard sign-in gets the
    // application's at start-up).
    void setBrowserOpener(BrowserOpener opener);

private:
    struct Waiting;

    // Opens `url` and waits for the callback carrying `state`; its query items.
    QList<GraphOAuth::CallbackItem> awaitCallback(const QUrl &url, const QString &state,
                                                  const CancellationToken *cancel);
    void stopWaiting(const std::shared_ptr<Waiting> &waiting);

    const std::shared_ptr<HttpTransport> m_http;
    const GraphOAuth::Endpoints m_endpoints;
    const std::shared_ptr<Clock> m_clock;
    const GraphOAuth::RandomSource m_random;
    const std::chrono::milliseconds m_timeout;

    mutable std::mutex m_mutex;
    BrowserOpener m_openURL;
    std::shared_ptr<Waiting> m_waiting;
};
