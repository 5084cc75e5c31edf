#include "secrets/CredentialStorage.h"

#include "SecretTestSupport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <thread>

// A storage over a vault in a temporary folder, its own preferences file and
// the real keyring under services of its own.
class CredentialStorageTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        storage = std::make_unique<CredentialStorage>(CredentialStorage::Configuration{
            UserDefaults::atPath(path(QStringLiteral("preferences.json"))),
            DiskSecretVault::atPath(vaultPath()), Keychain(backend, uniqueServices())});
    }

    void TearDown() override
    {
        backend->setScript({});
        QSet<SecretItemID> all;
        try {
            for (const auto &item : storage->keychain().snapshot().items)
                all.insert(item.first);
            storage->keychain().removeSnapshotItems(all);
        } catch (const std::exception &) {
        }
    }

    QString vaultPath() const { return path(QStringLiteral("Secrets/secrets-v1.json")); }
    std::optional<QString> recordedMode() const { return storage->preferences().string(CredentialStorage::modeKey); }

    std::shared_ptr<ScriptedSecretServiceBackend> backend = std::make_shared<ScriptedSecretServiceBackend>();
    std::unique_ptr<CredentialStorage> storage;
};

struct ResolutionCase
{
    const char *name;
    std::optional<QString> recorded;
    bool vaultFile;
    CredentialStorageMode expected;
    std::optional<QString> recordedAfter;
};

class ModeResolution : public CredentialStorageTest, public ::testing::WithParamInterface<ResolutionCase>
{
};

TEST_P(ModeResolution, FollowsTheRecordedModeOrTheVaultsPresence)
{
    if (GetParam().recorded)
        storage->preferences().setString(CredentialStorage::modeKey, *GetParam().recorded);
    if (GetParam().vaultFile)
        storage->diskVault().writeSnapshot(SecretSnapshot{});

    EXPECT_EQ(storage->mode(false), GetParam().expected);
    EXPECT_EQ(storage->currentMode(), GetParam().expected);
    EXPECT_EQ(recordedMode(), GetParam().recordedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Installations, ModeResolution,
    ::testing::Values(
        ResolutionCase{"FreshInstallation", std::nullopt, false, CredentialStorageMode::keychain, QStringLiteral("keychain")},
        ResolutionCase{"UnrecordedWithVault", std::nullopt, true, CredentialStorageMode::appData, QStringLiteral("appData")},
        ResolutionCase{"UnknownTextIsReplaced", QStringLiteral("disk"), false, CredentialStorageMode::keychain,
                       QStringLiteral("keychain")},
        // A recorded mode wins even when the vault file says otherwise.
        ResolutionCase{"RecordedAppData", QStringLiteral("appData"), false, CredentialStorageMode::appData,
                       QStringLiteral("appData")},
        ResolutionCase{"RecordedKeychain", QStringLiteral("keychain"), true, CredentialStorageMode::keychain,
                       QStringLiteral("keychain")}),
    [](const ::testing::TestParamInfo<ResolutionCase> &info) { return std::string(info.param.name); });

TEST_F(CredentialStorageTest, ADemoAccountUsesTheKeyringAndTouchesNothing)
{
    storage->diskVault().writeSnapshot(SecretSnapshot{});
    EXPECT_EQ(storage->mode(true), CredentialStorageMode::keychain);
    EXPECT_EQ(recordedMode(), std::nullopt);
}

TEST_F(CredentialStorageTest, ResolvingTheKeyringRemovesStagedVaultFiles)
{
    storage->preferences().setString(CredentialStorage::modeKey, QStringLiteral("keychain"));
    QDir().mkpath(QFileInfo(vaultPath()).absolutePath());
    const QString staged = QFileInfo(vaultPath()).absolutePath()
                           + QStringLiteral("/.secrets-v1.json.0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.tmp");
    QFile file(staged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(storage->mode(false), CredentialStorageMode::keychain);
    EXPECT_FALSE(QFile::exists(staged));
}

TEST_F(CredentialStorageTest, SecretsRoundTripThroughEitherStore)
{
    for (const CredentialStorageMode mode : allCredentialStorageModes()) {
        SCOPED_TRACE(toRaw(mode).toStdString());
        if (mode == CredentialStorageMode::appData)
            storage->diskVault().writeSnapshot(SecretSnapshot{}); // only a mode change creates the vault
        EXPECT_TRUE(storage->setPassword(QStringLiteral("pw-") + toRaw(mode), QStringLiteral("profile:r"), mode));
        EXPECT_EQ(storage->readPassword(QStringLiteral("profile:r"), mode),
                  SecretReadOutcome::found(QStringLiteral("pw-") + toRaw(mode)));
        EXPECT_TRUE(storage->deletePassword(QStringLiteral("profile:r"), mode));
        EXPECT_EQ(storage->readPassword(QStringLiteral("profile:r"), mode), SecretReadOutcome::missing());
    }
}

TEST_F(CredentialStorageTest, AVaultRemovedBehindTheApplicationIsReportedNotRecreated)
{
    storage->commitMode(CredentialStorageMode::appData);
    ASSERT_FALSE(storage->diskVault().exists());

    EXPECT_EQ(storage->readPassword(QStringLiteral("a")), SecretReadOutcome::unavailable());
    EXPECT_FALSE(storage->setPassword(QStringLiteral("pw"), QStringLiteral("a")));
    EXPECT_FALSE(storage->deletePassword(QStringLiteral("a")));
    EXPECT_FALSE(storage->diskVault().exists());
}

TEST_F(CredentialStorageTest, HoldersFollowTheCurrentModeAfterAChange)
{
    storage->commitMode(CredentialStorageMode::keychain);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh-1"), QStringLiteral("graph:a")));
    QSignalSpy changed(storage.get(), &CredentialStorage::currentModeChanged);

    const auto result = storage->changeMode({CredentialStorageMode::appData, false, false, false, {}});
    ASSERT_TRUE(result.changed);
    EXPECT_EQ(storage->currentMode(), CredentialStorageMode::appData);
    EXPECT_EQ(recordedMode(), QStringLiteral("appData"));

    // A later token refresh lands in the vault, not in the keyring just left.
    ASSERT_TRUE(storage->setPassword(QStringLiteral("refresh-2"), QStringLiteral("graph:a")));
    EXPECT_EQ(storage->diskVault().readSnapshot(), snapshotOf({{currentID(QStringLiteral("graph:a")), "refresh-2"}}));
    EXPECT_EQ(storage->keychain().snapshot(), SecretSnapshot{});

    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.last().first().value<CredentialStorageMode>(), CredentialStorageMode::appData);
}

// Writers that keep writing while the mode changes: every write lands either
// before the move (and is moved) or after it (in the new store), so all of
// them are readable from the new store afterwards.
TEST_F(CredentialStorageTest, WritesDuringAModeChangeAreNeitherLostNorLeftBehind)
{
    storage->commitMode(CredentialStorageMode::keychain);
    constexpr int writers = 3;
    constexpr int writesPerWriter = 8;
    std::atomic<bool> started{false};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&, writer] {
            for (int write = 0; write < writesPerWriter; ++write) {
                EXPECT_TRUE(storage->setPassword(QStringLiteral("v%1").arg(write), QStringLiteral("w%1-%2").arg(writer).arg(write)));
                started = true;
            }
        });
    }
    while (!started) {
        std::this_thread::yield();
    }
    const auto result = storage->changeMode({CredentialStorageMode::appData, false, false, false, {}});
    for (std::thread &thread : threads)
        thread.join();

    ASSERT_TRUE(result.changed) << (result.status ? result.status->text.toStdString() : "");
    for (int writer = 0; writer < writers; ++writer) {
        for (int write = 0; write < writesPerWriter; ++write) {
            const QString account = QStringLiteral("w%1-%2").arg(writer).arg(write);
            EXPECT_EQ(storage->readPassword(account), SecretReadOutcome::found(QStringLiteral("v%1").arg(write)))
                << account.toStdString();
        }
    }
    EXPECT_EQ(storage->keychain().snapshot(), SecretSnapshot{}) << "nothing was written to the store just left";
}

TEST_F(CredentialStorageTest, AsynchronousCallsDeliverTheirResults)
{
    storage->commitMode(CredentialStorageMode::keychain);
    QFuture<bool> write = storage->setPasswordAsync(QStringLiteral("pw"), QStringLiteral("async"));
    QFuture<SecretReadOutcome> read = storage->readPasswordAsync(QStringLiteral("async"));
    // One worker runs them in call order, so the read sees the write.
    EXPECT_TRUE(write.result());
    EXPECT_EQ(read.result(), SecretReadOutcome::found(QStringLiteral("pw")));
    EXPECT_TRUE(storage->deletePasswordAsync(QStringLiteral("async")).result());
}

// A profile root in the environment must not move a real installation's
// secrets into an unencrypted file unasked: the vault and the recorded choice
// live with the profile, and the mode is resolved by the ordinary rules, so a
// fresh profile still shows the storage disclosure.
class CredentialStorageTestProfile : public TempDirTest
{
protected:
    CredentialStorage::Configuration configurationFor(const QByteArray &root)
    {
        const QByteArray previous = qgetenv("QUORVEX_TEST_PROFILE_ROOT");
        qputenv("QUORVEX_TEST_PROFILE_ROOT", root);
        CredentialStorage::Configuration configuration = CredentialStorage::liveConfiguration();
        if (previous.isNull())
            qunsetenv("QUORVEX_TEST_PROFILE_ROOT");
        else
            qputenv("QUORVEX_TEST_PROFILE_ROOT", previous);
        return configuration;
    }
};

TEST_F(CredentialStorageTestProfile, KeepsItsVaultAndChoiceApartAndStillAsks)
{
    const QString root = path(QStringLiteral("profile"));
    const CredentialStorage::Configuration configuration = configurationFor(QFile::encodeName(root + "/../profile"));
    EXPECT_EQ(configuration.vault.fileURL.toLocalFile(),
              root + QStringLiteral("/Application Support/QuorvexMail/Secrets/secrets-v1.json"));
    EXPECT_EQ(configuration.preferences.filePath(),
              UserDefaults(CredentialStorage::testProfileSuiteName(root)).filePath());
    EXPECT_TRUE(CredentialStorage::testProfileSuiteName(root).startsWith(QStringLiteral("de.quorvex.mail.test.")));

    const bool standardHadMode = UserDefaults::standard().contains(CredentialStorage::modeKey);
    CredentialStorage storage(configuration);
    EXPECT_EQ(storage.mode(false), CredentialStorageMode::keychain);
    EXPECT_EQ(storage.preferences().string(CredentialStorage::modeKey), QStringLiteral("keychain"));
    EXPECT_EQ(UserDefaults::standard().contains(CredentialStorage::modeKey), standardHadMode);
}
