#include "graph/GraphTokenStore.h"

#include "accounts/GraphClientIDs.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"
#include "platform/WorkerThreadCheck.h"
#include "secrets/CredentialStorage.h"

#include <algorithm>
#include <chrono>

namespace {

// Access tokens are retired this long before the server would refuse them, so
// that a request started with one still carries a valid token when it lands.
constexpr qint64 graphTokenExpiryMarginSeconds = 120;
// A lifetime too short for the margin is still used for this long.
constexpr qint64 graphTokenShortestUseSeconds = 60;
// How often a caller waiting for a refresh looks at its own cancellation.
constexpr std::chrono::milliseconds graphTokenCancelPoll{10};
// A new refresh never queues behind one that was cancelled and is winding down.
constexpr int graphTokenRefreshWorkers = 4;

std::optional<QString> graphTokenNonEmpty(const SecretReadOutcome &outcome)
{
    if (outcome.isFound() && !outcome.text.isEmpty())
        return outcome.text;
    return std::nullopt;
}

GraphTokenStore::ReadRefreshToken graphTokenStorageRead(CredentialStorage *storage, const QUuid &profileID,
                                                        CredentialStorageMode mode, const QString &clientID)
{
    return [=]() -> std::optional<QString> {
        if (!storage)
            return std::nullopt;
        const QString account = GraphClientIDs::refreshTokenAccount(profileID, clientID);
        if (std::optional<QString> token = graphTokenNonEmpty(storage->readPassword(account, mode)))
            return token;
        // Earlier versions kept one refresh token per profile, without the
        // client ID: move it to this registration's item on first use.
        const QString legacyAccount = GraphClientIDs::legacyRefreshTokenAccount(profileID);
        std::optional<QString> legacy = graphTokenNonEmpty(storage->readPassword(legacyAccount, mode));
        if (legacy && storage->setPassword(*legacy, account, mode))
            storage->deletePassword(legacyAccount, mode);
        return legacy;
    };
}

} // namespace

// One token request and, once it has landed, its outcome. Its identity is the
// object itself: a caller that remembered a flight compares pointers.
struct GraphTokenStore::RefreshFlight
{
    quint64 generation = 0;
    CancellationToken cancel;
    bool landed = false;
    std::optional<GraphOAuth::TokenResponse> response;
    std::exception_ptr error;
};

GraphTokenStore::GraphTokenStore(const QUuid &profileID, CredentialStorageMode storageMode, const QString &clientID,
                                 CredentialStorage *storage, std::shared_ptr<Clock> clock, RedeemRefreshToken redeem)
    : m_profileID(profileID)
    , m_storageMode(storageMode)
    , m_clientID(clientID)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_readRefreshToken(graphTokenStorageRead(storage, profileID, storageMode, clientID))
    , m_writeRefreshToken([=](const QString &token) {
        return storage && storage->setPassword(token, credentialAccount(profileID, clientID), storageMode);
    })
    , m_deleteRefreshToken(
          [=] { return storage && storage->deletePassword(credentialAccount(profileID, clientID), storageMode); })
    , m_redeemRefreshToken(redeem ? std::move(redeem)
                                 : tokenEndpointRedeem(clientID, nullptr, GraphOAuth::Endpoints::microsoft()))
{
    m_refreshWorkers.setMaxThreadCount(graphTokenRefreshWorkers);
}

GraphTokenStore::GraphTokenStore(ReadRefreshToken readRefreshToken, WriteRefreshToken writeRefreshToken,
                                 DeleteRefreshToken deleteRefreshToken, RedeemRefreshToken redeemRefreshToken,
                                 std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : Clock::system())
    , m_readRefreshToken(std::move(readRefreshToken))
    , m_writeRefreshToken(std::move(writeRefreshToken))
    , m_deleteRefreshToken(std::move(deleteRefreshToken))
    , m_redeemRefreshToken(std::move(redeemRefreshToken))
{
    m_refreshWorkers.setMaxThreadCount(graphTokenRefreshWorkers);
}

GraphTokenStore::~GraphTokenStore()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_refreshFlight)
            m_refreshFlight->cancel.cancel();
    }
    m_refreshWorkers.waitForDone();
}

GraphTokenStore::RedeemRefreshToken GraphTokenStore::tokenEndpointRedeem(const QString &clientID,
                                                                         std::shared_ptr<HttpTransport> http,
                                                                         const GraphOAuth::Endpoints &endpoints)
{
    return [clientID, http = std::move(http), endpoints](const QString &refreshToken, const CancellationToken &cancel) {
        const std::optional<QString> validated = GraphOAuth::validatedClientID(clientID);
        if (!validated)
            throw GraphOAuth::AuthError::clientNotConfigured();
        // A refresh comes about once an hour: without a transport given, each
        // takes one of its own and a store that never refreshes opens none.
        const std::shared_ptr<HttpTransport> transport = http ? http : HttpTransport::network();
        return GraphOAuth::requestToken(*transport, endpoints, GraphOAuth::refreshTokenForm(refreshToken, *validated),
                                        &cancel);
    };
}

QString GraphTokenStore::credentialAccount(const QUuid &profileID, const QString &clientID)
{
    return GraphClientIDs::refreshTokenAccount(profileID, clientID);
}

QDateTime GraphTokenStore::expiryFor(qint64 expiresIn) const
{
    const qint64 usable = std::max(expiresIn - graphTokenExpiryMarginSeconds, graphTokenShortestUseSeconds);
    return m_clock->now().addSecs(usable);
}

bool GraphTokenStore::holdsValidAccessToken() const
{
    return !m_accessToken.isEmpty() && m_accessTokenExpiry.isValid() && m_accessTokenExpiry > m_clock->now();
}

// Called with the lock held.
void GraphTokenStore::raiseGeneration()
{
    ++m_generation;
    m_accessToken.clear();
    m_accessTokenExpiry = QDateTime();
    if (m_refreshFlight) {
        m_refreshFlight->cancel.cancel();
        m_refreshFlight.reset();
    }
}

// Called with the lock held. A rotated refresh token that is not stored yet
// goes first: the access token that came with it must not be used while the
// only copy of the new refresh token is in memory.
void GraphTokenStore::savePendingRefreshToken()
{
    if (!m_pendingRefreshToken)
        return;
    if (!m_writeRefreshToken || !m_writeRefreshToken(*m_pendingRefreshToken))
        throw GraphOAuth::AuthError::refreshTokenPersistenceFailed();
    m_pendingRefreshToken.reset();
}

bool GraphTokenStore::adopt(const GraphOAuth::TokenResponse &response)
{
    std::lock_guard lock(m_mutex);
    raiseGeneration();
    if (!response.refreshToken || response.refreshToken->isEmpty())
        return false;
    m_pendingRefreshToken = response.refreshToken;
    const bool stored = m_writeRefreshToken && m_writeRefreshToken(*response.refreshToken);
    m_pendingRefreshToken.reset();
    if (!stored)
        return false;
    m_accessToken = response.accessToken;
    m_accessTokenExpiry = expiryFor(response.expiresIn);
    return true;
}

bool GraphTokenStore::signOut()
{
    std::lock_guard lock(m_mutex);
    raiseGeneration();
    return m_deleteRefreshToken && m_deleteRefreshToken();
}

void GraphTokenStore::quiescePreservingRefreshToken()
{
    std::lock_guard lock(m_mutex);
    raiseGeneration();
    m_pendingRefreshToken.reset();
}

void GraphTokenStore::invalidateAccessToken(const QString &ifEquals)
{
    std::lock_guard lock(m_mutex);
    if (m_accessToken.isEmpty() || m_accessToken != ifEquals)
        return;
    m_accessToken.clear();
    m_accessTokenExpiry = QDateTime();
}

QString GraphTokenStore::validAccessToken(const CancellationToken *cancel)
{
    assertNotOnApplicationThread("GraphTokenStore", "may wait for the token endpoint: call it on a worker thread");
    throwIfCancelled(cancel);
    std::unique_lock lock(m_mutex);
    savePendingRefreshToken();
    if (holdsValidAccessToken())
        return m_accessToken;

    std::shared_ptr<RefreshFlight> flight = m_refreshFlight;
    if (!flight) {
        const std::optional<QString> refreshToken = m_readRefreshToken ? m_readRefreshToken() : std::nullopt;
        if (!refreshToken || refreshToken->isEmpty())
            throw GraphOAuth::AuthError::notSignedIn();
        flight = std::make_shared<RefreshFlight>();
        flight->generation = m_generation;
        m_refreshFlight = flight;
        m_refreshWorkers.start([this, flight, token = *refreshToken] {
            std::optional<GraphOAuth::TokenResponse> response;
            std::exception_ptr error;
            try {
                if (!m_redeemRefreshToken)
                    throw GraphOAuth::AuthError::notSignedIn();
                response = m_redeemRefreshToken(token, flight->cancel);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard landing(m_mutex);
                flight->response = std::move(response);
                flight->error = error;
                flight->landed = true;
            }
            m_flightLanded.notify_all();
        });
    }
    const quint64 generation = flight->generation;

    // The lock is released while waiting, so other calls are served meanwhile.
    if (cancel) {
        while (!m_flightLanded.wait_for(lock, graphTokenCancelPoll, [&] { return flight->landed; })) {
            if (cancel->isCancelled())
                throw CancellationError();
        }
    } else {
        m_flightLanded.wait(lock, [&] { return flight->landed; });
    }

    if (flight->error) {
        if (m_refreshFlight == flight)
            m_refreshFlight.reset();
        std::rethrow_exception(flight->error);
    }
    // adopt(), signOut() or quiescePreservingRefreshToken() ran meanwhile:
    // their state wins and this answer is dropped unstored.
    if (m_generation != generation)
        throw GraphOAuth::AuthError::notSignedIn();
    // The first caller to resume installs the answer; those that joined the
    // flight find it done.
    if (m_refreshFlight == flight) {
        m_refreshFlight.reset();
        const GraphOAuth::TokenResponse &response = *flight->response;
        m_accessToken = response.accessToken;
        m_accessTokenExpiry = expiryFor(response.expiresIn);
        // An empty refresh token would overwrite the stored one with nothing.
        if (response.refreshToken && !response.refreshToken->isEmpty())
            m_pendingRefreshToken = response.refreshToken;
    }
    savePendingRefreshToken();
    if (holdsValidAccessToken())
        return m_accessToken;
    throw GraphOAuth::AuthError::notSignedIn();
}

std::optional<QString> GraphTokenStore::currentAccessToken() const
{
    std::lock_guard lock(m_mutex);
    // Not while the refresh token that came with it is only in memory.
    if (m_pendingRefreshToken || !holdsValidAccessToken())
        return std::nullopt;
    return m_accessToken;
}
