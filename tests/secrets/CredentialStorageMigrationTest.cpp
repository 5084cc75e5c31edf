#include "secrets/CredentialStorage.h"
#include "secrets/CredentialStorageMigration.h"

#include "SecretTestSupport.h"
#include "TempDir.h"

using CredentialStorageMigration::MigrationError;
using CredentialStorageMigration::Outcome;

namespace {

const SecretSnapshot kSecrets = snapshotOf({{currentID(QStringLiteral("profile:a")), "mailbox"},
                                            {currentID(QStringLiteral("hb-lyj-xrx:rud")), "ai-key"},
                                            {legacyID(QStringLiteral("old@lab")), QByteArray("\x00\x01", 2)}});

template<typename Error>
std::function<void()> throwing(const Error &error)
{
    return [error] { throw error; };
}

} // namespace

TEST(CredentialStorageMigrationTest, TheModeInUseIsRefused)
{
    InMemoryStores stores;
    try {
        CredentialStorageMigration::migrate(CredentialStorageMode::appData, CredentialStorageMode::appData,
                                            stores.operations());
        ADD_FAILURE() << "an unchanged mode was migrated";
    } catch (const MigrationError &error) {
        EXPECT_EQ(error.kind(), MigrationError::Kind::unchangedMode);
        EXPECT_EQ(error.description(), QStringLiteral("The selected credential storage method is already active."));
    }
    EXPECT_TRUE(stores.calls.isEmpty());
}

TEST(CredentialStorageMigrationTest, ToTheVaultCopiesVerifiesCommitsThenRemovesOnlyTheCopied)
{
    InMemoryStores stores;
    stores.keychain = kSecrets;
    // An item that arrives after the snapshot is kept.
    stores.beforeOperation.insert(QStringLiteral("writeDisk"), [&] {
        stores.keychain.items.emplace(currentID(QStringLiteral("late")), "x");
    });

    const Outcome outcome = CredentialStorageMigration::migrate(CredentialStorageMode::keychain,
                                                                CredentialStorageMode::appData, stores.operations());
    EXPECT_EQ(outcome, Outcome{});
    EXPECT_EQ(stores.disk, kSecrets);
    EXPECT_EQ(stores.committed, CredentialStorageMode::appData);
    EXPECT_EQ(stores.keychain, snapshotOf({{currentID(QStringLiteral("late")), "x"}}));
    EXPECT_EQ(stores.calls, QStringList({QStringLiteral("readKeychain"), QStringLiteral("writeDisk"),
                                         QStringLiteral("readDisk"), QStringLiteral("commitMode"),
                                         QStringLiteral("deleteKeychainItems")}));
}

TEST(CredentialStorageMigrationTest, ToTheKeyringInstallsCommitsThenDeletesTheVault)
{
    InMemoryStores stores;
    stores.disk = kSecrets;
    stores.keychain = snapshotOf({{currentID(QStringLiteral("only-in-keyring")), "k"},
                                  {currentID(QStringLiteral("profile:a")), "stale"}});

    const Outcome outcome = CredentialStorageMigration::migrate(CredentialStorageMode::appData,
                                                                CredentialStorageMode::keychain, stores.operations());
    EXPECT_EQ(outcome, Outcome{});
    EXPECT_EQ(stores.committed, CredentialStorageMode::keychain);
    EXPECT_FALSE(stores.disk.has_value());
    SecretSnapshot expected = kSecrets;
    expected.items.emplace(currentID(QStringLiteral("only-in-keyring")), "k");
    EXPECT_EQ(stores.keychain, expected) << "the vault's copy wins, other keyring items survive";
}

struct FailedMoveCase
{
    const char *name;
    CredentialStorageMode from;
    QStringList failing;    // operations that throw
    bool corruptReadBack;   // the vault reads back something else
    std::optional<MigrationError::Kind> migrationError; // else the store's own error passes through
    bool vaultRemains;
};

class FailedMoves : public ::testing::TestWithParam<FailedMoveCase>
{
};

// A failed move never records the new mode and never touches the source store.
TEST_P(FailedMoves, KeepTheOldModeAndEverySecret)
{
    const FailedMoveCase &move = GetParam();
    InMemoryStores stores;
    if (move.from == CredentialStorageMode::keychain)
        stores.keychain = kSecrets;
    else
        stores.disk = kSecrets;
    for (const QString &operation : move.failing)
        stores.beforeOperation.insert(operation, throwing(PosixError(EIO)));
    if (move.corruptReadBack)
        stores.corruptReadBack = [](SecretSnapshot &copy) { copy.items.begin()->second += "!"; };

    const CredentialStorageMode to = move.from == CredentialStorageMode::keychain ? CredentialStorageMode::appData
                                                                                   : CredentialStorageMode::keychain;
    try {
        CredentialStorageMigration::migrate(move.from, to, stores.operations());
        ADD_FAILURE() << "the move succeeded";
    } catch (const MigrationError &error) {
        ASSERT_TRUE(move.migrationError.has_value()) << error.description().toStdString();
        EXPECT_EQ(error.kind(), *move.migrationError);
    } catch (const PosixError &error) {
        EXPECT_FALSE(move.migrationError.has_value()) << error.description().toStdString();
        EXPECT_EQ(error.code(), EIO);
    }
    EXPECT_FALSE(stores.committed.has_value());
    EXPECT_EQ(stores.disk.has_value(), move.vaultRemains);
    if (move.from == CredentialStorageMode::keychain)
        EXPECT_EQ(stores.keychain, kSecrets);
    else
        EXPECT_EQ(stores.disk, kSecrets);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedMoves,
    ::testing::Values(
        FailedMoveCase{"KeyringUnreadable", CredentialStorageMode::keychain, {QStringLiteral("readKeychain")}, false,
                       std::nullopt, false},
        FailedMoveCase{"VaultWriteFails", CredentialStorageMode::keychain, {QStringLiteral("writeDisk")}, false,
                       std::nullopt, false},
        FailedMoveCase{"ReadBackDiffers", CredentialStorageMode::keychain, {}, true,
                       MigrationError::Kind::verificationFailed, false},
        FailedMoveCase{"ReadBackDiffersAndRollbackFails", CredentialStorageMode::keychain,
                       {QStringLiteral("deleteDisk")}, true, MigrationError::Kind::rollbackFailed, true},
        FailedMoveCase{"VaultUnreadable", CredentialStorageMode::appData, {QStringLiteral("readDisk")}, false,
                       std::nullopt, true},
        FailedMoveCase{"InstallFails", CredentialStorageMode::appData, {QStringLiteral("installKeychain")}, false,
                       std::nullopt, true}),
    [](const ::testing::TestParamInfo<FailedMoveCase> &info) { return std::string(info.param.name); });

TEST(CredentialStorageMigrationTest, CleanupFailuresKeepTheNewModeAndAreReported)
{
    InMemoryStores toVault;
    toVault.keychain = kSecrets;
    toVault.beforeOperation.insert(QStringLiteral("deleteKeychainItems"), throwing(KeychainSnapshotError::keychain(3)));
    EXPECT_EQ(CredentialStorageMigration::migrate(CredentialStorageMode::keychain, CredentialStorageMode::appData,
                                                  toVault.operations()),
              (Outcome{true, false}));
    EXPECT_EQ(toVault.committed, CredentialStorageMode::appData);

    InMemoryStores toKeyring;
    toKeyring.disk = kSecrets;
    toKeyring.beforeOperation.insert(QStringLiteral("deleteDisk"), throwing(PosixError(EACCES)));
    EXPECT_EQ(CredentialStorageMigration::migrate(CredentialStorageMode::appData, CredentialStorageMode::keychain,
                                                  toKeyring.operations()),
              (Outcome{false, true}));
    EXPECT_EQ(toKeyring.committed, CredentialStorageMode::keychain);
}

// The same moves over the real stores: the vault file and the session's
// keyring, with a failure injected half-way through the keyring calls.
class RealStoreMigrationTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        storage = std::make_unique<CredentialStorage>(CredentialStorage::Configuration{
            UserDefaults::atPath(path(QStringLiteral("preferences.json"))),
            DiskSecretVault::atPath(path(QStringLiteral("Secrets/secrets-v1.json"))), Keychain(backend, uniqueServices())});
    }

    void TearDown() override
    {
        backend->setScript({});
        try {
            QSet<SecretItemID> all;
            for (const auto &item : storage->keychain().snapshot().items)
                all.insert(item.first);
            storage->keychain().removeSnapshotItems(all);
        } catch (const std::exception &) {
        }
    }

    void expectEverySecretReadable()
    {
        for (const QString &account : {QStringLiteral("profile:a"), QStringLiteral("hb-lyj-xrx:rud")}) {
            EXPECT_TRUE(storage->readPassword(account).isFound()) << account.toStdString();
        }
    }

    const SecretSnapshot secrets = snapshotOf({{currentID(QStringLiteral("profile:a")), "mailbox"},
                                               {currentID(QStringLiteral("hb-lyj-xrx:rud")), "ai-key"},
                                               {legacyID(QStringLiteral("old@lab")), "legacy"}});
    std::shared_ptr<ScriptedSecretServiceBackend> backend = std::make_shared<ScriptedSecretServiceBackend>();
    std::unique_ptr<CredentialStorage> storage;
};

TEST_F(RealStoreMigrationTest, RoundTripThroughBothStoresKeepsEveryByte)
{
    storage->commitMode(CredentialStorageMode::keychain);
    storage->keychain().installPreservingExisting(secrets);

    auto result = storage->changeMode({CredentialStorageMode::appData, false, false, false, {}});
    ASSERT_TRUE(result.changed);
    EXPECT_EQ(storage->diskVault().readSnapshot(), secrets);
    EXPECT_EQ(storage->keychain().snapshot(), SecretSnapshot{});

    result = storage->changeMode({CredentialStorageMode::keychain, false, false, false, {}});
    ASSERT_TRUE(result.changed);
    EXPECT_EQ(storage->keychain().snapshot(), secrets);
    EXPECT_FALSE(storage->diskVault().exists());
    EXPECT_EQ(storage->currentMode(), CredentialStorageMode::keychain);
    expectEverySecretReadable();
}

TEST_F(RealStoreMigrationTest, AnInstallFailingHalfWayLosesNothing)
{
    storage->diskVault().writeSnapshot(secrets);
    storage->commitMode(CredentialStorageMode::appData);
    backend->failNth(QStringLiteral("store"), 2, 11);

    const auto result = storage->changeMode({CredentialStorageMode::keychain, false, false, false, {}});
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.mode, CredentialStorageMode::appData);
    EXPECT_EQ(storage->currentMode(), CredentialStorageMode::appData);
    EXPECT_EQ(storage->diskVault().readSnapshot(), secrets);
    backend->setScript({});
    expectEverySecretReadable();
}

TEST_F(RealStoreMigrationTest, AnInterruptedVaultWriteLeavesTheKeyringWhole)
{
    storage->commitMode(CredentialStorageMode::keychain);
    storage->keychain().installPreservingExisting(secrets);
    // The copy is complete but the write is cut off before the rename.
    DiskSecretVault vault = storage->diskVault();
    vault.beforeRename = [](const QUrl &) { throw PosixError(EINTR); };
    CredentialStorage interrupted(CredentialStorage::Configuration{storage->preferences(), vault, storage->keychain()});

    const auto result = interrupted.changeMode({CredentialStorageMode::appData, false, false, false, {}});
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(storage->keychain().snapshot(), secrets);
    EXPECT_FALSE(storage->diskVault().exists());
    expectEverySecretReadable();
}

TEST_F(RealStoreMigrationTest, ACleanupFailingHalfWayStillHasEverySecretInTheVault)
{
    storage->commitMode(CredentialStorageMode::keychain);
    storage->keychain().installPreservingExisting(secrets);
    backend->failNth(QStringLiteral("remove"), 2, 13);

    const auto result = storage->changeMode({CredentialStorageMode::appData, false, false, false, {}});
    EXPECT_TRUE(result.changed);
    ASSERT_TRUE(result.status.has_value());
    EXPECT_EQ(result.status->kind, CredentialStorageModeChange::Status::Kind::failed);
    EXPECT_EQ(storage->currentMode(), CredentialStorageMode::appData);
    EXPECT_EQ(storage->diskVault().readSnapshot(), secrets);
    expectEverySecretReadable();
}
