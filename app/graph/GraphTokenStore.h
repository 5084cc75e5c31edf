#pragma once

#include "graph/GraphOAuth.h"
#include "platform/Clock.h"
#include "secrets/CredentialStorageMode.h"

#include <QDateTime>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>

class CredentialStorage;

// The tokens of one account and one application (client) ID. The refresh
// token lives in the secret store under credentialAccount(); the access token
// and its expiry only in memory. Thread-safe; adopt() and signOut() block on
// the secret store, so call them on a worker thread.
class GraphTokenStore
{
public:
    // `storage` may be null only where no secret is touched (tests).
    GraphTokenStore(const QUuid &profileID, CredentialStorageMode storageMode, const QString &clientID,
                    CredentialStorage *storage, std::shared_ptr<Clock> clock = Clock::system());

    // "profile:" + lower-case id + ":graph-refresh:" + the validated client
    // ID ("invalid" when it does not validate).
    static QString credentialAccount(const QUuid &profileID, const QString &clientID);

    const QUuid &profileID() const { return m_profileID; }
    CredentialStorageMode storageMode() const { return m_storageMode; }
    const QString &clientID() const { return m_clientID; }

    // Forgets the current access token; with a non-empty refresh token writes
    // it to the secret store and, when that worked, keeps the access token
    // until (lifetime - 120 s), or 60 s for lifetimes under 181 s. False when
    // there is no refresh token or it could not be written.
    bool adopt(const GraphOAuth::TokenResponse &response);
    // Forgets the access token and deletes the stored refresh token; whether
    // the deletion succeeded.
    bool signOut();
    // Forgets the access token, leaving the stored refresh token alone.
    void quiescePreservingRefreshToken();

    // The access token while it has not expired.
    std::optional<QString> currentAccessToken() const;

private:
    const QUuid m_profileID;
    const CredentialStorageMode m_storageMode;
    const QString m_clientID;
    CredentialStorage *const m_storage;
    const std::shared_ptr<Clock> m_clock;

    mutable std::mutex m_mutex;
    std::optional<QString> m_accessToken;
    QDateTime m_accessTokenExpiry;
};
