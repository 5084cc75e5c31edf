#include "graph/BrowserGraphSignIn.h"

#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

#include <QLoggingCategory>
#include <QScopeGuard>

namespace {

Q_LOGGING_CATEGORY(lcGraphSignIn, "quorvex.graph.signin")

// A link of the sign-in scheme as it may be logged: its query (the code, the
// state) and any user part left out.
QString loggableLink(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

// The one sign-in that waits for its callback.
struct BrowserGraphSignIn::Waiting
{
    QString state;
    // Fired when the callback arrives, to end the current pause at once.
    CancellationToken arrived;
    std::optional<QList<GraphOAuth::CallbackItem>> callback;
};

BrowserGraphSignIn::BrowserGraphSignIn(Services services)
    : m_http(services.http ? std::move(services.http) : HttpTransport::network())
    , m_endpoints(std::move(services.endpoints))
    , m_clock(services.clock ? std::move(services.clock) : Clock::system())
    , m_random(services.random ? std::move(services.random) : GraphOAuth::secureRandomSource())
    , m_timeout(services.timeout)
    , m_openURL(std::move(services.openURL))
{
}

BrowserGraphSignIn::~BrowserGraphSignIn() = default;

void BrowserGraphSignIn::setBrowserOpener(BrowserOpener opener)
{
    std::lock_guard lock(m_mutex);
    m_openURL = std::move(opener);
}

bool BrowserGraphSignIn::isWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting != nullptr;
}

GraphOAuth::TokenResponse BrowserGraphSignIn::signIn(const QString &clientIDText, const CancellationToken *cancel)
{
    const std::optional<QString> clientID = GraphOAuth::validatedClientID(clientIDText);
    if (!clientID)
        throw GraphOAuth::AuthError::clientNotConfigured();
    const GraphOAuth::PKCE pkce(m_random);
    const QString state = GraphOAuth::randomState(m_random);
    // A sign-in cancelled before it began shows nothing.
    throwIfCancelled(cancel);

    const QList<GraphOAuth::CallbackItem> items
        = awaitCallback(GraphOAuth::authorizeURL(m_endpoints, *clientID, state, pkce.challenge), state, cancel);
    // The state matched (receiveCallback took nothing else).
    if (const std::optional<QString> code = GraphOAuth::callbackValue(items, QStringLiteral("code"))) {
        return GraphOAuth::requestToken(*m_http, m_endpoints,
                                        GraphOAuth::authorizationCodeForm(*code, *clientID, pkce.verifier), cancel);
    }
    if (const std::optional<QString> description
        = GraphOAuth::callbackValue(items, QStringLiteral("error_description")))
        throw GraphOAuth::AuthError::tokenEndpoint(*description);
    throw GraphOAuth::AuthError::malformedCallback();
}

QList<GraphOAuth::CallbackItem> BrowserGraphSignIn::awaitCallback(const QUrl &url, const QString &state,
                                                                  const CancellationToken *cancel)
{
    auto waiting = std::make_shared<Waiting>();
    waiting->state = state;
    BrowserOpener open;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiting) {
            qCInfo(lcGraphSignIn) << "refused a second sign-in while one waits for its callback";
            throw GraphOAuth::AuthError::signInCouldNotStart();
        }
        // Waiting before the browser opens: a quick callback is not lost.
        m_waiting = waiting;
        open = m_openURL;
    }
    const auto stop = qScopeGuard([&] { stopWaiting(waiting); });

    bool opened = false;
    try {
        opened = open && open(url);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened) {
        qCWarning(lcGraphSignIn) << "the browser could not be opened for the Microsoft sign-in";
        throw GraphOAuth::AuthError::signInCouldNotStart();
    }

    const std::chrono::nanoseconds started = m_clock->continuousNow();
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (waiting->callback)
                return *waiting->callback;
        }
        throwIfCancelled(cancel);
        const std::chrono::nanoseconds waited = m_clock->continuousNow() - started;
        if (waited >= m_timeout) {
            qCInfo(lcGraphSignIn) << "no sign-in callback arrived in time; the sign-in ends as cancelled";
            throw GraphOAuth::AuthError::signInCancelled();
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_timeout - waited);
        try {
            m_clock->sleep(std::min(left, kPollInterval), &waiting->arrived);
        } catch (const CancellationError &) {
            // The callback arrived: taken at the top of the loop.
        }
    }
}

void BrowserGraphSignIn::stopWaiting(const std::shared_ptr<Waiting> &waiting)
{
    std::lock_guard lock(m_mutex);
    if (m_waiting == waiting)
        m_waiting.reset();
}

bool BrowserGraphSignIn::receiveCallback(const QUrl &url)
{
    const std::optional<QList<GraphOAuth::CallbackItem>> items = GraphOAuth::callbackItems(url);
    if (!items) {
        qCInfo(lcGraphSignIn) << "ignored a link that is not the sign-in callback:" << loggableLink(url);
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (!m_waiting) {
        qCInfo(lcGraphSignIn) << "ignored a sign-in callback: no sign-in is waiting";
        return false;
    }
    if (m_waiting->callback) {
        qCInfo(lcGraphSignIn) << "ignored a second sign-in callback";
        return false;
    }
    // RFC 6749 §10.12: only the answer to this sign-in's own request counts.
    if (GraphOAuth::callbackValue(*items, QStringLiteral("state")) != m_waiting->state) {
        qCInfo(lcGraphSignIn) << "ignored a sign-in callback whose state is not the waiting sign-in's";
        return false;
    }
    m_waiting->callback = *items;
    m_waiting->arrived.cancel();
    return true;
}

QString BrowserGraphSignIn::accountAddress(const QString &accessToken)
{
    return GraphOAuth::accountAddress(*m_http, m_endpoints, accessToken);
}
