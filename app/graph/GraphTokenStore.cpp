#include "graph/GraphTokenStore.h"

#include "accounts/GraphClientIDs.h"
#include "secrets/CredentialStorage.h"

namespace {

// Access tokens are dropped this long before the server would refuse them.
constexpr qint64 kExpiryMarginSeconds = 120;
// Lifetimes too short for the margin are kept for this long.
constexpr qint64 kShortLifetimeSeconds = 60;
constexpr qint64 kShortestMarginedLifetime = 181;

} // namespace

GraphTokenStore::GraphTokenStore(const QUuid &profileID, CredentialStorageMode storageMode, const QString &clientID,
                                 CredentialStorage *storage, std::shared_ptr<Clock> clock)
    : m_profileID(profileID)
    , m_storageMode(storageMode)
    , m_clientID(clientID)
    , m_storage(storage)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
}

QString GraphTokenStore::credentialAccount(const QUuid &profileID, const QString &clientID)
{
    return GraphClientIDs::refreshTokenAccount(profileID, clientID);
}

bool GraphTokenStore::adopt(const GraphOAuth::TokenResponse &response)
{
    {
        std::lock_guard lock(m_mutex);
        m_accessToken.reset();
    }
    if (!response.refreshToken || response.refreshToken->isEmpty() || !m_storage)
        return false;
    if (!m_storage->setPassword(*response.refreshToken, credentialAccount(m_profileID, m_clientID), m_storageMode))
        return false;
    const qint64 lifetime = response.expiresIn >= kShortestMarginedLifetime ? response.expiresIn - kExpiryMarginSeconds
                                                                           : kShortLifetimeSeconds;
    std::lock_guard lock(m_mutex);
    m_accessToken = response.accessToken;
    m_accessTokenExpiry = m_clock->now().addSecs(lifetime);
    return true;
}

bool GraphTokenStore::signOut()
{
    {
        std::lock_guard lock(m_mutex);
        m_accessToken.reset();
    }
    if (!m_storage)
        return false;
    return m_storage->deletePassword(credentialAccount(m_profileID, m_clientID), m_storageMode);
}

void GraphTokenStore::quiescePreservingRefreshToken()
{
    std::lock_guard lock(m_mutex);
    m_accessToken.reset();
}

std::optional<QString> GraphTokenStore::currentAccessToken() const
{
    std::lock_guard lock(m_mutex);
    if (!m_accessToken || m_clock->now() >= m_accessTokenExpiry)
        return std::nullopt;
    return m_accessToken;
}
