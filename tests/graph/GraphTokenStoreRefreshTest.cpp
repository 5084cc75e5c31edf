#include "../secrets/SecretTestSupport.h"

#include "FakeClock.h"
#include "GraphTestSupport.h"
#include "LoopbackHttpServer.h"
#include "TempDir.h"

#include "accounts/GraphClientIDs.h"
#include "graph/GraphTokenStore.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"
#include "secrets/CredentialStorage.h"

#include <QMap>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using GraphOAuth::AuthError;
using GraphOAuth::TokenResponse;

const QString kRefreshTestClientID = QStringLiteral("6731de76-14a6-49ae-97bc-6eba6914391e");

// A clock whose readings can be awaited: every caller of validAccessToken()
// reads it once while deciding whether to start or join a refresh, so a test
// knows when that many callers have made the decision.
class RefreshCountingClock final : public Clock
{
public:
    QDateTime now() const override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_readings;
        }
        m_read.notify_all();
        return fake.now();
    }
    std::chrono::nanoseconds continuousNow() const override { return fake.continuousNow(); }
    void sleep(std::chrono::milliseconds duration, const CancellationToken *cancel) override
    {
        fake.sleep(duration, cancel);
    }

    int readings() const
    {
        std::lock_guard lock(m_mutex);
        return m_readings;
    }
    void awaitReadings(int count) const
    {
        std::unique_lock lock(m_mutex);
        m_read.wait(lock, [&] { return m_readings >= count; });
    }

    FakeClock fake;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_read;
    mutable int m_readings = 0;
};

// The secret store of one registration in memory, with writes and deletions
// that can be made to fail, and a log of every change.
struct RefreshSecretItem
{
    std::optional<QString> stored;
    bool failWrites = false;
    bool failDeletes = false;
    QStringList log; // "write <token>", "delete"
};

// The token endpoint: counts and records the refresh tokens it is given and
// answers through `answer`. While closed it holds every request until the
// test opens it or the request is cancelled.
class RefreshTokenEndpoint
{
public:
    std::function<TokenResponse(const QString &refreshToken)> answer = [](const QString &) {
        return TokenResponse{QStringLiteral("access-new"), QStringLiteral("refresh-new"), 3600};
    };

    TokenResponse redeem(const QString &refreshToken, const CancellationToken &cancel)
    {
        std::function<TokenResponse(const QString &)> reply;
        {
            std::unique_lock lock(m_mutex);
            m_received.append(refreshToken);
            m_changed.notify_all();
            while (!m_open && !cancel.isCancelled())
                m_changed.wait_for(lock, std::chrono::milliseconds(5));
            if (cancel.isCancelled()) {
                ++m_cancelled;
                throw HttpTransportError(HttpTransportError::Kind::cancelled, QStringLiteral("login.example"));
            }
            reply = answer;
        }
        return reply(refreshToken);
    }

    GraphTokenStore::RedeemRefreshToken function()
    {
        return [this](const QString &token, const CancellationToken &cancel) { return redeem(token, cancel); };
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void awaitRequests(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_received.size() >= count; });
    }
    QStringList received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    int cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    QStringList m_received;
    int m_cancelled = 0;
};

// What a call of validAccessToken() on a worker ended with: the token, or the
// kind of AuthError, or another error's text.
struct RefreshOutcome
{
    std::optional<QString> token;
    std::optional<AuthError::Kind> authError;
    QString otherError;
};

RefreshOutcome refreshOutcomeOf(GraphTokenStore &store, const CancellationToken *cancel = nullptr)
{
    RefreshOutcome outcome;
    try {
        outcome.token = store.validAccessToken(cancel);
    } catch (const AuthError &error) {
        outcome.authError = error.kind();
    } catch (const CancellationError &) {
        outcome.otherError = QStringLiteral("cancelled");
    } catch (const HttpTransportError &error) {
        outcome.otherError = HttpTransportError::sentence(error.kind());
    }
    return outcome;
}

// validAccessToken() on a worker thread, as the application calls it.
std::future<RefreshOutcome> refreshOnWorker(GraphTokenStore &store, const CancellationToken *cancel = nullptr)
{
    return std::async(std::launch::async, [&store, cancel] { return refreshOutcomeOf(store, cancel); });
}

class GraphTokenStoreRefreshTest : public ::testing::Test
{
protected:
    std::unique_ptr<GraphTokenStore> makeStore()
    {
        auto secret = item;
        return std::make_unique<GraphTokenStore>(
            [secret]() -> std::optional<QString> {
                std::lock_guard lock(secret->mutex);
                return secret->state.stored;
            },
            [secret](const QString &token) {
                std::lock_guard lock(secret->mutex);
                if (secret->state.failWrites)
                    return false;
                secret->state.stored = token;
                secret->state.log.append(QStringLiteral("write ") + token);
                return true;
            },
            [secret] {
                std::lock_guard lock(secret->mutex);
                if (secret->state.failDeletes)
                    return false;
                secret->state.stored.reset();
                secret->state.log.append(QStringLiteral("delete"));
                return true;
            },
            endpoint.function(), clock);
    }

    // The store signed in with an access token that has just expired.
    std::unique_ptr<GraphTokenStore> expiredStore()
    {
        std::unique_ptr<GraphTokenStore> store = makeStore();
        EXPECT_TRUE(store->adopt({QStringLiteral("access-old"), QStringLiteral("refresh-old"), 3600}));
        clock->fake.advance(std::chrono::seconds(3480));
        return store;
    }

    RefreshSecretItem secretState()
    {
        std::lock_guard lock(item->mutex);
        return item->state;
    }
    void setSecret(const std::function<void(RefreshSecretItem &)> &change)
    {
        std::lock_guard lock(item->mutex);
        change(item->state);
    }

    struct GuardedItem
    {
        std::mutex mutex;
        RefreshSecretItem state;
    };
    std::shared_ptr<GuardedItem> item = std::make_shared<GuardedItem>();
    std::shared_ptr<RefreshCountingClock> clock = std::make_shared<RefreshCountingClock>();
    RefreshTokenEndpoint endpoint;
};

TEST_F(GraphTokenStoreRefreshTest, ARefreshedTokenIsKeptShortOfItsLifetimeButAtLeastAMinute)
{
    struct Row
    {
        qint64 expiresIn;
        qint64 keptSeconds;
    };
    for (const Row row : {Row{3600, 3480}, Row{150, 60}, Row{100, 60}, Row{0, 60}, Row{-30, 60}}) {
        SCOPED_TRACE(row.expiresIn);
        endpoint.answer = [row](const QString &) {
            return TokenResponse{QStringLiteral("access-%1").arg(row.expiresIn), std::nullopt, row.expiresIn};
        };
        setSecret([](RefreshSecretItem &secret) { secret.stored = QStringLiteral("refresh"); });
        std::unique_ptr<GraphTokenStore> store = makeStore();
        const int before = endpoint.received().size();

        EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-%1").arg(row.expiresIn));
        clock->fake.advance(std::chrono::seconds(row.keptSeconds - 1));
        EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-%1").arg(row.expiresIn));
        EXPECT_EQ(endpoint.received().size(), before + 1) << "a valid token comes from memory";
        clock->fake.advance(std::chrono::seconds(1));
        EXPECT_FALSE(store->currentAccessToken().has_value());
        refreshOnWorker(*store).get();
        EXPECT_EQ(endpoint.received().size(), before + 2) << "an expired token is refreshed";
    }
}

TEST_F(GraphTokenStoreRefreshTest, TenCallersWithAnExpiredTokenShareOneRefresh)
{
    std::unique_ptr<GraphTokenStore> store = expiredStore();
    endpoint.close();
    const int readingsBefore = clock->readings();

    std::vector<std::future<RefreshOutcome>> callers;
    for (int caller = 0; caller < 10; ++caller)
        callers.push_back(refreshOnWorker(*store));
    // Each caller has looked at the expired token and started or joined the
    // refresh before the token endpoint answers.
    clock->awaitReadings(readingsBefore + 10);
    endpoint.awaitRequests(1);
    endpoint.open();

    for (std::future<RefreshOutcome> &caller : callers)
        EXPECT_EQ(caller.get().token, QStringLiteral("access-new"));
    EXPECT_EQ(endpoint.received(), QStringList{QStringLiteral("refresh-old")});
    EXPECT_EQ(secretState().log,
              QStringList({QStringLiteral("write refresh-old"), QStringLiteral("write refresh-new")}))
        << "the rotated refresh token is stored once";
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-new"));
    EXPECT_EQ(endpoint.received().size(), 1);
}

TEST_F(GraphTokenStoreRefreshTest, ARotatedRefreshTokenThatCannotBeStoredHoldsBackItsAccessToken)
{
    std::unique_ptr<GraphTokenStore> store = expiredStore();
    setSecret([](RefreshSecretItem &secret) { secret.failWrites = true; });

    EXPECT_EQ(refreshOnWorker(*store).get().authError, AuthError::Kind::refreshTokenPersistenceFailed);
    EXPECT_FALSE(store->currentAccessToken().has_value()) << "not handed out while its refresh token is unsaved";
    EXPECT_EQ(refreshOnWorker(*store).get().authError, AuthError::Kind::refreshTokenPersistenceFailed)
        << "every call tries to store it first";
    EXPECT_EQ(secretState().stored, QStringLiteral("refresh-old"));

    setSecret([](RefreshSecretItem &secret) { secret.failWrites = false; });
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-new"));
    EXPECT_EQ(secretState().stored, QStringLiteral("refresh-new"));
    EXPECT_EQ(endpoint.received().size(), 1) << "the access token obtained before is used";

    // A response that keeps the refresh token stores nothing new.
    endpoint.answer = [](const QString &) { return TokenResponse{QStringLiteral("access-3"), QString(), 3600}; };
    store->invalidateAccessToken(QStringLiteral("access-new"));
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-3"));
    EXPECT_EQ(secretState().stored, QStringLiteral("refresh-new"));
}

TEST_F(GraphTokenStoreRefreshTest, QuiescingDropsARotatedRefreshTokenThatCouldNotBeStored)
{
    std::unique_ptr<GraphTokenStore> store = expiredStore();
    setSecret([](RefreshSecretItem &secret) { secret.failWrites = true; });
    EXPECT_EQ(refreshOnWorker(*store).get().authError, AuthError::Kind::refreshTokenPersistenceFailed);

    store->quiescePreservingRefreshToken();
    setSecret([](RefreshSecretItem &secret) { secret.failWrites = false; });
    endpoint.answer = [](const QString &) { return TokenResponse{QStringLiteral("access-2"), std::nullopt, 3600}; };
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-2"));
    EXPECT_EQ(endpoint.received(), QStringList({QStringLiteral("refresh-old"), QStringLiteral("refresh-old")}))
        << "the stored refresh token is redeemed again";
    EXPECT_EQ(secretState().stored, QStringLiteral("refresh-old"));
}

TEST_F(GraphTokenStoreRefreshTest, AFailedRefreshReachesEveryWaitingCallerAndKeepsTheStoredToken)
{
    struct Row
    {
        const char *name;
        std::function<TokenResponse()> fail;
        std::optional<AuthError::Kind> authError;
        QString otherError;
    };
    const std::vector<Row> rows{
        {"refused refresh token",
         []() -> TokenResponse {
             throw AuthError::reauthenticationRequired(QStringLiteral("invalid_grant: AADSTS70008: expired"));
         },
         AuthError::Kind::reauthenticationRequired, {}},
        {"other token-endpoint error",
         []() -> TokenResponse { throw AuthError::tokenEndpoint(QStringLiteral("HTTP 503")); },
         AuthError::Kind::tokenEndpoint, {}},
        {"no answer",
         []() -> TokenResponse {
             throw HttpTransportError(HttpTransportError::Kind::connection, QStringLiteral("login.example"));
         },
         std::nullopt, HttpTransportError::sentence(HttpTransportError::Kind::connection)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<GraphTokenStore> store = expiredStore();
        const int requestsBefore = endpoint.received().size();
        endpoint.answer = [&row](const QString &) { return row.fail(); };
        endpoint.close();
        const int readingsBefore = clock->readings();
        std::vector<std::future<RefreshOutcome>> callers;
        for (int caller = 0; caller < 3; ++caller)
            callers.push_back(refreshOnWorker(*store));
        clock->awaitReadings(readingsBefore + 3);
        endpoint.open();
        for (std::future<RefreshOutcome> &caller : callers) {
            const RefreshOutcome outcome = caller.get();
            EXPECT_FALSE(outcome.token.has_value());
            EXPECT_EQ(outcome.authError, row.authError);
            EXPECT_EQ(outcome.otherError, row.otherError);
        }
        EXPECT_EQ(endpoint.received().size(), requestsBefore + 1);
        EXPECT_EQ(secretState().stored, QStringLiteral("refresh-old")) << "a failed refresh deletes nothing";

        // The next call starts a new refresh with the same stored token.
        endpoint.answer = [](const QString &) {
            return TokenResponse{QStringLiteral("access-after"), std::nullopt, 3600};
        };
        EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-after"));
        EXPECT_EQ(endpoint.received().size(), requestsBefore + 2);
        EXPECT_EQ(endpoint.received().last(), QStringLiteral("refresh-old"));
    }
}

TEST_F(GraphTokenStoreRefreshTest, WithoutAStoredRefreshTokenNoRequestIsMade)
{
    for (const std::optional<QString> &stored : {std::optional<QString>(), std::optional<QString>(QString())}) {
        setSecret([&](RefreshSecretItem &secret) { secret.stored = stored; });
        std::unique_ptr<GraphTokenStore> store = makeStore();
        EXPECT_EQ(refreshOnWorker(*store).get().authError, AuthError::Kind::notSignedIn);
    }
    EXPECT_TRUE(endpoint.received().isEmpty());
}

TEST_F(GraphTokenStoreRefreshTest, ANewerStateWinsOverARefreshUnderWay)
{
    struct Row
    {
        const char *name;
        std::function<void(GraphTokenStore &)> change;
        RefreshOutcome next; // of the call after the change
        QString stored;      // the refresh token stored at the end
    };
    const std::vector<Row> rows{
        {"adopt",
         [](GraphTokenStore &store) {
             EXPECT_TRUE(store.adopt({QStringLiteral("access-adopted"), QStringLiteral("refresh-adopted"), 3600}));
         },
         {QStringLiteral("access-adopted"), std::nullopt, {}}, QStringLiteral("refresh-adopted")},
        {"sign-out", [](GraphTokenStore &store) { EXPECT_TRUE(store.signOut()); },
         {std::nullopt, AuthError::Kind::notSignedIn, {}}, QString()},
        {"quiesce", [](GraphTokenStore &store) { store.quiescePreservingRefreshToken(); },
         {QStringLiteral("access-again"), std::nullopt, {}}, QStringLiteral("refresh-old")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<GraphTokenStore> store = expiredStore();
        const int requestsBefore = endpoint.received().size();
        const int cancelledBefore = endpoint.cancelled();
        endpoint.answer = [](const QString &) {
            return TokenResponse{QStringLiteral("access-late"), QStringLiteral("refresh-late"), 3600};
        };
        endpoint.close();
        std::future<RefreshOutcome> waiting = refreshOnWorker(*store);
        endpoint.awaitRequests(requestsBefore + 1);

        row.change(*store);
        const RefreshOutcome outcome = waiting.get();
        EXPECT_FALSE(outcome.token.has_value());
        EXPECT_TRUE(outcome.authError == AuthError::Kind::notSignedIn
                    || outcome.otherError == HttpTransportError::sentence(HttpTransportError::Kind::cancelled));
        EXPECT_EQ(endpoint.cancelled(), cancelledBefore + 1) << "the token request is cancelled";

        endpoint.answer = [](const QString &) {
            return TokenResponse{QStringLiteral("access-again"), std::nullopt, 3600};
        };
        endpoint.open();
        const RefreshOutcome next = refreshOnWorker(*store).get();
        EXPECT_EQ(next.token, row.next.token);
        EXPECT_EQ(next.authError, row.next.authError);
        EXPECT_EQ(secretState().stored.value_or(QString()), row.stored);
        EXPECT_FALSE(secretState().log.contains(QStringLiteral("write refresh-late")));
    }
}

TEST_F(GraphTokenStoreRefreshTest, ALateAnswerOfAnAbandonedRefreshIsDropped)
{
    // A token endpoint that answers although the request was cancelled.
    std::unique_ptr<GraphTokenStore> store = expiredStore();
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    endpoint.answer = [released](const QString &) {
        released.wait();
        return TokenResponse{QStringLiteral("access-late"), QStringLiteral("refresh-late"), 3600};
    };
    std::future<RefreshOutcome> waiting = refreshOnWorker(*store);
    endpoint.awaitRequests(1);
    ASSERT_TRUE(store->adopt({QStringLiteral("access-adopted"), QStringLiteral("refresh-adopted"), 3600}));
    release->set_value();

    EXPECT_EQ(waiting.get().authError, AuthError::Kind::notSignedIn);
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-adopted"));
    EXPECT_EQ(secretState().stored, QStringLiteral("refresh-adopted"));
}

TEST_F(GraphTokenStoreRefreshTest, OnlyTheRefusedAccessTokenIsInvalidated)
{
    std::unique_ptr<GraphTokenStore> store = makeStore();
    ASSERT_TRUE(store->adopt({QStringLiteral("access-1"), QStringLiteral("refresh-1"), 3600}));

    store->invalidateAccessToken(QStringLiteral("access-0"));
    store->invalidateAccessToken(QString());
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-1"));
    EXPECT_TRUE(endpoint.received().isEmpty());

    store->invalidateAccessToken(QStringLiteral("access-1"));
    EXPECT_FALSE(store->currentAccessToken().has_value());
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-new"));
    EXPECT_EQ(endpoint.received(), QStringList{QStringLiteral("refresh-1")});
    EXPECT_EQ(secretState().stored, QStringLiteral("refresh-new"));
}

TEST_F(GraphTokenStoreRefreshTest, ACancelledCallerStopsWaitingWhileTheRefreshGoesOn)
{
    std::unique_ptr<GraphTokenStore> store = expiredStore();
    endpoint.close();
    CancellationToken cancel;
    std::future<RefreshOutcome> impatient = refreshOnWorker(*store, &cancel);
    endpoint.awaitRequests(1);
    const int readingsBefore = clock->readings();
    std::future<RefreshOutcome> patient = refreshOnWorker(*store);
    clock->awaitReadings(readingsBefore + 1);

    cancel.cancel();
    EXPECT_EQ(impatient.get().otherError, QStringLiteral("cancelled"));
    endpoint.open();
    EXPECT_EQ(patient.get().token, QStringLiteral("access-new"));
    EXPECT_EQ(endpoint.received().size(), 1);
    EXPECT_EQ(endpoint.cancelled(), 0);
}

TEST_F(GraphTokenStoreRefreshTest, SignOutReportsAFailedDeletionButForgetsTheTokenAnyway)
{
    std::unique_ptr<GraphTokenStore> store = makeStore();
    ASSERT_TRUE(store->adopt({QStringLiteral("access-1"), QStringLiteral("refresh-1"), 3600}));
    setSecret([](RefreshSecretItem &secret) { secret.failDeletes = true; });
    EXPECT_FALSE(store->signOut());
    EXPECT_FALSE(store->currentAccessToken().has_value());
}

// A keyring in memory under the current and the older service.
class RefreshMemoryKeyring final : public SecretServiceBackend
{
public:
    Lookup lookup(const QString &service, const QString &account) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_items.constFind({service, account});
        if (found == m_items.constEnd())
            return {Status::notFound(), {}};
        return {Status::success(), *found};
    }
    Status store(const QString &service, const QString &account, const QByteArray &data) override
    {
        std::lock_guard lock(m_mutex);
        m_items.insert({service, account}, data);
        return Status::success();
    }
    Status remove(const QString &service, const QString &account) override
    {
        std::lock_guard lock(m_mutex);
        m_items.remove({service, account});
        return Status::success();
    }
    Search search(const QString &service) override
    {
        std::lock_guard lock(m_mutex);
        Search result{Status::notFound(), {}};
        for (auto entry = m_items.constBegin(); entry != m_items.constEnd(); ++entry) {
            if (entry.key().first == service) {
                result.status = Status::success();
                result.items.append(Item{entry.key().second, entry.value()});
            }
        }
        return result;
    }

private:
    std::mutex m_mutex;
    QMap<std::pair<QString, QString>, QByteArray> m_items;
};

class GraphTokenStoreCredentialsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        storage = std::make_unique<CredentialStorage>(CredentialStorage::Configuration{
            UserDefaults::atPath(path(QStringLiteral("preferences.json"))),
            DiskSecretVault::atPath(path(QStringLiteral("Secrets/secrets-v1.json"))),
            Keychain(std::make_shared<RefreshMemoryKeyring>(), uniqueServices())});
    }

    std::unique_ptr<GraphTokenStore> makeStore(const QString &clientID)
    {
        return std::make_unique<GraphTokenStore>(profileID, CredentialStorageMode::keychain, clientID,
                                                 storage.get(), clock, endpoint.function());
    }
    SecretReadOutcome stored(const QString &account)
    {
        return storage->readPassword(account, CredentialStorageMode::keychain);
    }

    const QUuid profileID = QUuid::createUuid();
    std::unique_ptr<CredentialStorage> storage;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    RefreshTokenEndpoint endpoint;
};

TEST_F(GraphTokenStoreCredentialsTest, ALegacyRefreshTokenMovesToTheRegistrationsItemOnFirstUse)
{
    const QString legacy = GraphClientIDs::legacyRefreshTokenAccount(profileID);
    const QString current = GraphTokenStore::credentialAccount(profileID, kRefreshTestClientID);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh-legacy"), legacy, CredentialStorageMode::keychain));
    endpoint.answer = [](const QString &) { return TokenResponse{QStringLiteral("access-1"), std::nullopt, 3600}; };
    std::unique_ptr<GraphTokenStore> store = makeStore(kRefreshTestClientID);

    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-1"));
    EXPECT_EQ(endpoint.received(), QStringList{QStringLiteral("refresh-legacy")});
    EXPECT_EQ(stored(current), SecretReadOutcome::found(QStringLiteral("refresh-legacy")));
    EXPECT_EQ(stored(legacy), SecretReadOutcome::missing());

    // A rotated refresh token replaces it in the registration's item.
    endpoint.answer = [](const QString &) {
        return TokenResponse{QStringLiteral("access-2"), QStringLiteral("refresh-rotated"), 3600};
    };
    store->invalidateAccessToken(QStringLiteral("access-1"));
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-2"));
    EXPECT_EQ(stored(current), SecretReadOutcome::found(QStringLiteral("refresh-rotated")));
    EXPECT_EQ(endpoint.received().last(), QStringLiteral("refresh-legacy"));

    // Signing out deletes the registration's item.
    EXPECT_TRUE(store->signOut());
    EXPECT_EQ(stored(current), SecretReadOutcome::missing());
    EXPECT_EQ(refreshOnWorker(*store).get().authError, AuthError::Kind::notSignedIn);
}

TEST_F(GraphTokenStoreCredentialsTest, TheRegistrationsOwnTokenIsPreferredOverTheLegacyOne)
{
    const QString legacy = GraphClientIDs::legacyRefreshTokenAccount(profileID);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh-legacy"), legacy, CredentialStorageMode::keychain));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh-current"),
                                     GraphTokenStore::credentialAccount(profileID, kRefreshTestClientID),
                                     CredentialStorageMode::keychain));
    std::unique_ptr<GraphTokenStore> store = makeStore(kRefreshTestClientID);
    EXPECT_EQ(refreshOnWorker(*store).get().token, QStringLiteral("access-new"));
    EXPECT_EQ(endpoint.received(), QStringList{QStringLiteral("refresh-current")});
    EXPECT_EQ(stored(legacy), SecretReadOutcome::found(QStringLiteral("refresh-legacy")));
}

TEST_F(GraphTokenStoreCredentialsTest, AClientIDThatDoesNotValidateCannotRefresh)
{
    const QString account = GraphTokenStore::credentialAccount(profileID, QStringLiteral("not-a-client-id"));
    EXPECT_EQ(account, QStringLiteral("profile:") + profileID.toString(QUuid::WithoutBraces).toLower()
                           + QStringLiteral(":graph-refresh:invalid"));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh"), account, CredentialStorageMode::keychain));

    // The store's own redemption, not the test endpoint's.
    GraphTokenStore store(profileID, CredentialStorageMode::keychain, QStringLiteral("not-a-client-id"),
                          storage.get(), clock);
    EXPECT_EQ(refreshOnWorker(store).get().authError, AuthError::Kind::clientNotConfigured);
    EXPECT_EQ(stored(account), SecretReadOutcome::found(QStringLiteral("refresh")));
}

// The store's own redemption against a token endpoint on the loopback server.
class GraphTokenStoreTokenEndpointTest : public GraphTokenStoreCredentialsTest
{
protected:
    std::unique_ptr<GraphTokenStore> endpointStore()
    {
        const GraphOAuth::Endpoints endpoints
            = GraphOAuth::Endpoints::at(QString::fromLatin1(server.url("")), QString::fromLatin1(server.url("/v1.0")));
        return std::make_unique<GraphTokenStore>(
            profileID, CredentialStorageMode::keychain, kRefreshTestClientID, storage.get(), countingClock,
            GraphTokenStore::tokenEndpointRedeem(kRefreshTestClientID, HttpTransport::network(), endpoints));
    }
    QString account() const { return GraphTokenStore::credentialAccount(profileID, kRefreshTestClientID); }

    LoopbackHttpServer server;
    std::shared_ptr<RefreshCountingClock> countingClock = std::make_shared<RefreshCountingClock>();
};

TEST_F(GraphTokenStoreTokenEndpointTest, TenCallersCauseOneTokenRequestWhoseRotatedTokenIsStored)
{
    std::unique_ptr<GraphTokenStore> store = endpointStore();
    ASSERT_TRUE(store->adopt({QStringLiteral("access-old"), QStringLiteral("refresh-old"), 3600}));
    countingClock->fake.advance(std::chrono::seconds(3480));
    const int readingsBefore = countingClock->readings();

    // The token endpoint answers once every caller has started or joined
    // the refresh.
    server.setScript([&](const RecordedRequest &request) {
        if (request.path() != "/organizations/oauth2/v2.0/token")
            return ScriptedReply::text(404, "not scripted");
        countingClock->awaitReadings(readingsBefore + 10);
        return ScriptedReply::text(200, graphFixture("token-refresh-rotated.json"), "application/json");
    });
    std::vector<std::future<RefreshOutcome>> callers;
    for (int caller = 0; caller < 10; ++caller)
        callers.push_back(refreshOnWorker(*store));
    for (std::future<RefreshOutcome> &caller : callers)
        EXPECT_EQ(caller.get().token, QStringLiteral("eyJ0eXAiOiJKV1QiLCJub25jZSI6.access-token-refreshed"));

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body,
              "client_id=" + kRefreshTestClientID.toLatin1()
                  + "&grant_type=refresh_token&refresh_token=refresh-old"
                    "&scope=offline_access%20User.Read%20Mail.ReadWrite%20Mail.Send%20Calendars.ReadWrite");
    EXPECT_EQ(stored(account()), SecretReadOutcome::found(QStringLiteral("1.AQsAqT5.refresh-token-rotated")));
}

TEST_F(GraphTokenStoreTokenEndpointTest, ARefusedRefreshTokenAsksForANewSignInAndStaysStored)
{
    struct Row
    {
        const char *name;
        ScriptedReply reply;
        std::optional<AuthError::Kind> authError;
    };
    const std::vector<Row> rows{
        {"invalid_grant", ScriptedReply::text(400, graphFixture("TokenInvalidGrant.json"), "application/json"),
         AuthError::Kind::reauthenticationRequired},
        {"service unavailable", ScriptedReply::text(503, "<html>busy</html>", "text/html"),
         AuthError::Kind::tokenEndpoint},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh-old"), account(), CredentialStorageMode::keychain));
        server.answerAlways(row.reply);
        std::unique_ptr<GraphTokenStore> store = endpointStore();
        const int requestsBefore = server.requests().size();
        EXPECT_EQ(refreshOnWorker(*store).get().authError, row.authError);
        EXPECT_EQ(server.requests().size(), requestsBefore + 1);
        EXPECT_EQ(stored(account()), SecretReadOutcome::found(QStringLiteral("refresh-old")));
    }
}

} // namespace
