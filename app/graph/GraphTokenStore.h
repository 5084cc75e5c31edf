#pragma once

#include "graph/GraphOAuth.h"
#include "platform/Clock.h"
#include "secrets/CredentialStorageMode.h"

#include <QDateTime>
#include <QThreadPool>
#include <QUuid>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CancellationToken;
class CredentialStorage;
class HttpTransport;

// The tokens of one account and one application (client) ID. The refresh
// token lives in the secret store under credentialAccount(); the access token
// and its expiry only in memory.
//
// The store serialises its operations: each runs under one lock, and the
// secret-store calls are made under it, so a rotated refresh token is always
// stored before the access token that came with it is handed out. A refresh
// runs on a worker of the store's own while callers wait without the lock;
// however many callers find the access token expired, one token request is
// made and all of them get its outcome. adopt(), signOut() and
// quiescePreservingRefreshToken() start a new generation: they cancel the
// refresh under way and make its result void.
//
// Every operation may block on the secret store, and validAccessToken() on
// the network: call them on a worker thread.
class GraphTokenStore
{
public:
    // The store's only contact with the secret store and the token endpoint.
    // Reads the stored refresh token; none when there is no usable one.
    using ReadRefreshToken = std::function<std::optional<QString>()>;
    // Stores a refresh token; true when it was stored.
    using WriteRefreshToken = std::function<bool(const QString &refreshToken)>;
    // Deletes the stored refresh token; true when none remains.
    using DeleteRefreshToken = std::function<bool()>;
    // Redeems a refresh token at the token endpoint. Blocks; should stop
    // soon after `cancel` fires. Throws GraphOAuth::AuthError
    // (reauthenticationRequired when the refresh token was refused), a
    // transport error or CancellationError.
    using RedeemRefreshToken
        = std::function<GraphOAuth::TokenResponse(const QString &refreshToken, const CancellationToken &cancel)>;

    // A store wired to the secret store for this registration. `redeem`
    // defaults to tokenEndpointRedeem() at the Microsoft identity platform.
    // `storage` may be null only where no secret is touched (tests).
    GraphTokenStore(const QUuid &profileID, CredentialStorageMode storageMode, const QString &clientID,
                    CredentialStorage *storage, std::shared_ptr<Clock> clock = Clock::system(),
                    RedeemRefreshToken redeem = {});
    // A store on the given functions, for a registration without a profile
    // (tests, tools).
    GraphTokenStore(ReadRefreshToken readRefreshToken, WriteRefreshToken writeRefreshToken,
                    DeleteRefreshToken deleteRefreshToken, RedeemRefreshToken redeemRefreshToken,
                    std::shared_ptr<Clock> clock = Clock::system());
    // Cancels a refresh under way and waits for its worker to end.
    ~GraphTokenStore();

    GraphTokenStore(const GraphTokenStore &) = delete;
    GraphTokenStore &operator=(const GraphTokenStore &) = delete;

    // Redeems with the refresh form at the token endpoint of `endpoints`
    // through `http` (a transport of its own per refresh when null). Throws
    // clientNotConfigured without a request when `clientID` does not
    // validate; otherwise passes GraphOAuth::requestToken's errors on.
    static RedeemRefreshToken tokenEndpointRedeem(const QString &clientID, std::shared_ptr<HttpTransport> http,
                                                  const GraphOAuth::Endpoints &endpoints);

    // "profile:" + lower-case id + ":graph-refresh:" + the validated client
    // ID ("invalid" when it does not validate).
    static QString credentialAccount(const QUuid &profileID, const QString &clientID);

    const QUuid &profileID() const { return m_profileID; }
    CredentialStorageMode storageMode() const { return m_storageMode; }
    const QString &clientID() const { return m_clientID; }

    // Forgets the current access token; with a non-empty refresh token writes
    // it to the secret store and, when that worked, keeps the access token
    // until (lifetime - 120 s), but at least 60 s. False when there is no
    // refresh token or it could not be written (a token stored earlier then
    // stays as it was).
    bool adopt(const GraphOAuth::TokenResponse &response);
    // Forgets the access token and deletes the stored refresh token; whether
    // the deletion succeeded.
    bool signOut();
    // Forgets the access token and a refresh token not yet stored, leaving
    // the stored refresh token alone.
    void quiescePreservingRefreshToken();

    // Forgets the access token when it is `ifEquals` (one the server refused),
    // so that the next validAccessToken() refreshes; a token that has been
    // replaced meanwhile is left alone.
    void invalidateAccessToken(const QString &ifEquals);

    // An access token that is still good for at least two minutes, redeeming
    // the stored refresh token when needed. Blocks: worker threads only.
    // Throws GraphOAuth::AuthError: notSignedIn (no stored refresh token, or
    // the store was adopted, signed out or quiesced meanwhile),
    // reauthenticationRequired (the refresh token was refused),
    // clientNotConfigured, refreshTokenPersistenceFailed (a rotated refresh
    // token could not be stored; every later call tries again first); or the
    // token endpoint's transport error. When `cancel` fires this caller stops
    // waiting with CancellationError; the refresh goes on for the others.
    QString validAccessToken(const CancellationToken *cancel = nullptr);

    // The access token while it has not expired and no refresh token that came
    // with it waits to be stored; never refreshes.
    std::optional<QString> currentAccessToken() const;

private:
    struct RefreshFlight;

    void raiseGeneration();
    void savePendingRefreshToken();
    QDateTime expiryFor(qint64 expiresIn) const;
    bool holdsValidAccessToken() const;

    const QUuid m_profileID;
    const CredentialStorageMode m_storageMode = CredentialStorageMode::keychain;
    const QString m_clientID;
    const std::shared_ptr<Clock> m_clock;

    const ReadRefreshToken m_readRefreshToken;
    const WriteRefreshToken m_writeRefreshToken;
    const DeleteRefreshToken m_deleteRefreshToken;
    const RedeemRefreshToken m_redeemRefreshToken;

    mutable std::mutex m_mutex;
    std::condition_variable m_flightLanded;
    QString m_accessToken; // empty: none
    QDateTime m_accessTokenExpiry;
    std::optional<QString> m_pendingRefreshToken;
    quint64 m_generation = 0;
    std::shared_ptr<RefreshFlight> m_refreshFlight;

    // Runs the token requests, apart from the global pool whose workers may
    // all be waiting for one.
    QThreadPool m_refreshWorkers;
};
