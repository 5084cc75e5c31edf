#include "secrets/CredentialStorageModeChange.h"

#include "SecretTestSupport.h"

using CredentialStorageModeChange::Request;
using CredentialStorageModeChange::Result;
using CredentialStorageModeChange::Status;

namespace {

const SecretSnapshot kInMemory = snapshotOf({{currentID(QStringLiteral("profile:a")), "typed-password"}});

Status failed(const char *text)
{
    return {Status::Kind::failed, QString::fromUtf8(text)};
}

Status connected(const char *text)
{
    return {Status::Kind::connected, QString::fromUtf8(text)};
}

} // namespace

class CredentialStorageModeChangeTest : public ::testing::Test
{
protected:
    Result run(const Request &request, CredentialStorageMode current)
    {
        return CredentialStorageModeChange::run(request, current, stores.operations(), [this] {
            ++resolutions;
            return recorded;
        });
    }

    InMemoryStores stores;
    CredentialStorageMode recorded = CredentialStorageMode::keychain;
    int resolutions = 0;
};

TEST_F(CredentialStorageModeChangeTest, NothingHappensForTheModeInUseOrADemoAccount)
{
    for (const Request &request : {Request{CredentialStorageMode::keychain, false, false, false, {}},
                                   Request{CredentialStorageMode::appData, false, true, false, {}},
                                   Request{CredentialStorageMode::keychain, true, false, false, {}}}) {
        const Result result = run(request, CredentialStorageMode::keychain);
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(result.status, std::nullopt);
    }
    const Result directWhileInVault = run({CredentialStorageMode::appData, true, false, false, {}},
                                          CredentialStorageMode::appData);
    EXPECT_FALSE(directWhileInVault.changed);
    EXPECT_EQ(directWhileInVault.status, std::nullopt);
    EXPECT_TRUE(stores.calls.isEmpty());
}

TEST_F(CredentialStorageModeChangeTest, AnEmptyKeyringMovesToAnEmptyVault)
{
    const Result result = run({CredentialStorageMode::appData, false, false, false, {}}, CredentialStorageMode::keychain);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.mode, CredentialStorageMode::appData);
    EXPECT_FALSE(result.directSetup);
    EXPECT_EQ(result.status, connected("Secrets moved to the Quorvex Lab data folder."));
    EXPECT_EQ(stores.disk, SecretSnapshot{});
    EXPECT_EQ(stores.committed, CredentialStorageMode::appData);
}

struct StatusCase
{
    const char *name;
    CredentialStorageMode current;
    CredentialStorageMode target;
    QString failingOperation;
    bool corruptReadBack;
    bool changed;
    Status status;
};

class ModeChangeStatuses : public CredentialStorageModeChangeTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(ModeChangeStatuses, ReportTheOutcomeInTheStatusLine)
{
    const StatusCase &change = GetParam();
    stores.keychain = kInMemory;
    stores.disk = kInMemory;
    if (!change.failingOperation.isEmpty()) {
        stores.beforeOperation.insert(change.failingOperation, [] { throw DiskSecretVaultError::missing(); });
    }
    if (change.corruptReadBack)
        stores.corruptReadBack = [](SecretSnapshot &copy) { copy.items.clear(); };
    recorded = change.current;

    const Result result = run({change.target, false, false, false, {}}, change.current);
    EXPECT_EQ(result.changed, change.changed);
    EXPECT_EQ(result.mode, change.changed ? change.target : change.current);
    EXPECT_EQ(result.status, change.status);
    EXPECT_EQ(resolutions, change.changed ? 0 : 1) << "a failure resolves the recorded mode again";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ModeChangeStatuses,
    ::testing::Values(
        StatusCase{"MovedToKeyring", CredentialStorageMode::appData, CredentialStorageMode::keychain, {}, false, true,
                   connected("Secrets moved to the system keyring.")},
        StatusCase{"ReadBackDiffers", CredentialStorageMode::keychain, CredentialStorageMode::appData, {}, true, false,
                   failed("Could not change secret storage: The copied credential vault could not be verified.")},
        StatusCase{"RollbackFails", CredentialStorageMode::keychain, CredentialStorageMode::appData,
                   QStringLiteral("deleteDisk"), true, false,
                   failed("Could not change secret storage: The incomplete credential vault could not be removed. "
                          "The system keyring remains selected.")},
        StatusCase{"VaultMissing", CredentialStorageMode::appData, CredentialStorageMode::keychain,
                   QStringLiteral("readDisk"), false, false,
                   failed("Could not change secret storage: The credential vault is missing.")},
        StatusCase{"KeyringCopiesRemain", CredentialStorageMode::keychain, CredentialStorageMode::appData,
                   QStringLiteral("deleteKeychainItems"), false, true,
                   failed("Secrets now use the Quorvex Lab data folder, but one or more old system keyring copies "
                          "could not be removed.")},
        StatusCase{"VaultCopyRemains", CredentialStorageMode::appData, CredentialStorageMode::keychain,
                   QStringLiteral("deleteDisk"), false, true,
                   failed("Secrets now use the system keyring, but the old unencrypted disk copy could not be "
                          "removed.")}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

TEST_F(CredentialStorageModeChangeTest, APendingFailedWriteBlocksAMoveButNotADirectSetup)
{
    const Result blocked = run({CredentialStorageMode::appData, false, false, true, {}}, CredentialStorageMode::keychain);
    EXPECT_FALSE(blocked.changed);
    EXPECT_EQ(blocked.status, failed("One or more secret edits have not been saved yet. Retry those edits before "
                                     "changing storage."));
    EXPECT_TRUE(stores.calls.isEmpty());

    const Result direct = run({CredentialStorageMode::appData, true, false, true, [] { return kInMemory; }},
                              CredentialStorageMode::keychain);
    EXPECT_TRUE(direct.changed);
    EXPECT_TRUE(direct.directSetup);
}

TEST_F(CredentialStorageModeChangeTest, DirectSetupWritesOnlyMemoryAndNeverTouchesTheKeyring)
{
    stores.keychain = snapshotOf({{currentID(QStringLiteral("profile:a")), "old"}, {currentID(QStringLiteral("other")), "x"}});
    const Result result = run({CredentialStorageMode::appData, true, false, false, [] { return kInMemory; }},
                              CredentialStorageMode::keychain);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.status, connected("The Quorvex Lab data folder is ready. The system keyring was not accessed."));
    EXPECT_EQ(stores.disk, kInMemory);
    EXPECT_EQ(stores.committed, CredentialStorageMode::appData);
    EXPECT_EQ(stores.calls, QStringList({QStringLiteral("writeDisk"), QStringLiteral("readDisk"),
                                         QStringLiteral("commitMode")}));
    EXPECT_EQ(stores.keychain.items.size(), 2u);
}

TEST_F(CredentialStorageModeChangeTest, DirectSetupOnlyGoesFromTheKeyringToTheVault)
{
    const Result result = run({CredentialStorageMode::keychain, true, false, false, {}}, CredentialStorageMode::appData);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.status, failed("Direct setup is only available when choosing the Quorvex Lab data folder."));
    EXPECT_TRUE(stores.calls.isEmpty());
}

TEST_F(CredentialStorageModeChangeTest, AFailedDirectSetupRemovesItsVaultAndAdoptsTheRecordedMode)
{
    stores.corruptReadBack = [](SecretSnapshot &copy) { copy.items.clear(); };
    recorded = CredentialStorageMode::appData; // recorded meanwhile by someone else
    const Result result = run({CredentialStorageMode::appData, true, false, false, [] { return kInMemory; }},
                              CredentialStorageMode::keychain);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.mode, CredentialStorageMode::appData);
    EXPECT_EQ(result.status,
              failed("Could not initialize secret storage: The copied credential vault could not be verified."));
    EXPECT_FALSE(stores.disk.has_value());
    EXPECT_FALSE(stores.committed.has_value());

    const Result unencodable = run({CredentialStorageMode::appData, true, false, false,
                                    []() -> SecretSnapshot { throw DiskSecretVaultError::invalidAccount(); }},
                                   CredentialStorageMode::keychain);
    EXPECT_EQ(unencodable.status, failed("Could not initialize secret storage: The credential vault contains an "
                                         "invalid account identifier."));
}
