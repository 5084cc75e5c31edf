#include "AccountStateFixture.h"

#include "graph/GraphTokenStore.h"

namespace {

const QString kGraphTokenStoreClientID = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

class GraphTokenStoreTest : public AccountStateTest
{
protected:
    GraphTokenStore tokenStore() { return GraphTokenStore(profile.id, CredentialStorageMode::keychain, kGraphTokenStoreClientID, storage.get(), clock); }
    QString account() const { return GraphTokenStore::credentialAccount(profile.id, kGraphTokenStoreClientID); }
};

TEST_F(GraphTokenStoreTest, TheAccessTokenIsKeptShortOfItsLifetime)
{
    struct Row
    {
        qint64 expiresIn;
        qint64 keptSeconds;
    };
    for (const Row row : {Row{3600, 3480}, Row{181, 61}, Row{180, 60}, Row{0, 60}}) {
        SCOPED_TRACE(row.expiresIn);
        GraphTokenStore store = tokenStore();
        ASSERT_TRUE(store.adopt({QStringLiteral("access"), QStringLiteral("refresh"), row.expiresIn}));
        clock->advance(std::chrono::seconds(row.keptSeconds - 1));
        EXPECT_EQ(store.currentAccessToken(), std::optional<QString>(QStringLiteral("access")));
        clock->advance(std::chrono::seconds(1));
        EXPECT_FALSE(store.currentAccessToken().has_value());
    }
    EXPECT_EQ(storage->readPassword(account()).text, QStringLiteral("refresh"));
    EXPECT_EQ(account(), QStringLiteral("profile:") + profile.id.toString(QUuid::WithoutBraces).toLower()
                             + QStringLiteral(":graph-refresh:") + kGraphTokenStoreClientID);
}

TEST_F(GraphTokenStoreTest, WithoutAStoredRefreshTokenNothingIsAdopted)
{
    GraphTokenStore store = tokenStore();
    ASSERT_TRUE(store.adopt({QStringLiteral("old"), QStringLiteral("refresh"), 3600}));
    EXPECT_FALSE(store.adopt({QStringLiteral("access"), std::nullopt, 3600}));
    EXPECT_FALSE(store.currentAccessToken().has_value()) << "the earlier access token is forgotten too";

    failKeyring(QStringLiteral("store"));
    EXPECT_FALSE(store.adopt({QStringLiteral("access"), QStringLiteral("refresh-2"), 3600}));
    EXPECT_FALSE(store.currentAccessToken().has_value());
    backend->setScript({});
    EXPECT_EQ(storage->readPassword(account()).text, QStringLiteral("refresh")) << "the stored token is kept";

    store.quiescePreservingRefreshToken();
    EXPECT_EQ(storage->readPassword(account()).kind, SecretReadOutcome::Kind::found);
    EXPECT_TRUE(store.signOut());
    EXPECT_EQ(storage->readPassword(account()).kind, SecretReadOutcome::Kind::missing);
}

} // namespace
