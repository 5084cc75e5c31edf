#include "secrets/DiskSecretVault.h"

#include "SecretTestSupport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

ino_t inodeOf(const QString &path)
{
    struct stat status{};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file as something outside the vault would: any content, any mode.
void writeRaw(const QString &path, const QByteArray &bytes, mode_t mode = 0600)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

const QString kUUID = QStringLiteral("7C3A5E2B-1D4F-4A6B-9C8D-0E1F2A3B4C5D");

QByteArray envelope(const QByteArray &entries, const QByteArray &version = "1")
{
    return R"({"entries":[)" + entries + R"(],"vaultID":")" + kUUID.toLatin1() + R"(","version":)" + version + "}";
}

} // namespace

class DiskSecretVaultTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        vault = DiskSecretVault::atPath(filePath());
    }

    QString folder() const { return path(QStringLiteral("Support/QuorvexMail/Secrets")); }
    QString filePath() const { return folder() + QStringLiteral("/secrets-v1.json"); }
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    template<typename Operation>
    DiskSecretVaultError vaultErrorOf(Operation operation)
    {
        try {
            operation();
        } catch (const DiskSecretVaultError &error) {
            return error;
        }
        ADD_FAILURE() << "no vault error was thrown";
        return DiskSecretVaultError::missing();
    }

    DiskSecretVault vault;
};

TEST_F(DiskSecretVaultTest, FirstPasswordCreatesAnOwnerOnlyFolderAndFile)
{
    ASSERT_FALSE(vault.exists());
    ASSERT_TRUE(vault.setPassword(QStringLiteral("s3cret"), QStringLiteral("profile:a")));

    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(filePath()), 0600u);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("secrets-v1.json")}); // no staged file left
    EXPECT_EQ(vault.readPassword(QStringLiteral("profile:a")), SecretReadOutcome::found(QStringLiteral("s3cret")));
}

TEST_F(DiskSecretVaultTest, FileBytesAreSortedCompactJsonAndKeepTheirVaultID)
{
    const SecretSnapshot snapshot = snapshotOf({{legacyID(QStringLiteral("b")), QByteArray("\x00\xFF", 2)},
                                                {currentID(QStringLiteral("z/y")), QByteArray("pw")},
                                                {currentID(QStringLiteral("a")), QByteArray()}});
    vault.writeSnapshot(snapshot);
    const QByteArray first = contentsOf(filePath());
    const QByteArray vaultID = first.mid(first.indexOf("\"vaultID\":\"") + 11, 36);
    ASSERT_TRUE(VaultEnvelope::isUUIDText(QString::fromLatin1(vaultID)));
    EXPECT_EQ(vaultID, vaultID.toUpper());

    const QByteArray expected = R"({"entries":[{"account":"a","data":"","namespace":"current"},)"
                                R"({"account":"z/y","data":"cHc=","namespace":"current"},)"
                                R"({"account":"b","data":"AP8=","namespace":"legacy"}],"vaultID":")"
                                + vaultID + R"(","version":1})";
    EXPECT_EQ(first, expected);
    EXPECT_EQ(vault.readSnapshot(), snapshot);

    vault.writeSnapshot(snapshotOf({{currentID(QStringLiteral("a")), QByteArray("x")}}));
    EXPECT_TRUE(contentsOf(filePath()).contains(vaultID)) << "a rewrite keeps the vault identity";

    vault.deleteVault();
    vault.writeSnapshot(SecretSnapshot{});
    EXPECT_FALSE(contentsOf(filePath()).contains(vaultID)) << "a new vault gets a new identity";
}

struct PermissionCase
{
    mode_t mode;
    bool accepted;
};

class VaultPermissions : public DiskSecretVaultTest, public ::testing::WithParamInterface<PermissionCase>
{
};

TEST_P(VaultPermissions, OnlyOwnerReadAndWriteBitsAreAccepted)
{
    writeRaw(filePath(), envelope(R"({"account":"a","data":"cHc=","namespace":"current"})"), GetParam().mode);
    if (GetParam().accepted && ::geteuid() != 0 && !(GetParam().mode & 0400))
        GTEST_SKIP() << "a write-only file cannot be read back without root";
    if (GetParam().accepted) {
        EXPECT_EQ(vault.readSnapshot(), snapshotOf({{currentID(QStringLiteral("a")), QByteArray("pw")}}));
        return;
    }
    const DiskSecretVaultError error = vaultErrorOf([&] { vault.readSnapshot(); });
    EXPECT_EQ(error, DiskSecretVaultError::insecurePermissions(static_cast<quint16>(GetParam().mode)));
    EXPECT_EQ(error.description(), QStringLiteral("The credential vault permissions are too broad."));
    EXPECT_EQ(vault.readPassword(QStringLiteral("a")), SecretReadOutcome::unavailable());
}

INSTANTIATE_TEST_SUITE_P(Modes, VaultPermissions,
                         ::testing::Values(PermissionCase{0640, false}, PermissionCase{0700, false},
                                           PermissionCase{0604, false}, PermissionCase{04600, false},
                                           PermissionCase{0600, true}, PermissionCase{0400, true},
                                           PermissionCase{0200, true}),
                         [](const ::testing::TestParamInfo<PermissionCase> &info) {
                             return "Mode0" + QString::number(info.param.mode, 8).toStdString();
                         });

struct RefusedFileCase
{
    const char *name;
    QByteArray bytes;
    DiskSecretVaultError error;
    const char *description;
};

class RefusedVaultFiles : public DiskSecretVaultTest, public ::testing::WithParamInterface<RefusedFileCase>
{
};

// A damaged or foreign file is reported with its cause and kept exactly as it
// is: no write, adoption or deletion replaces it.
TEST_P(RefusedVaultFiles, AreReportedAndNeverOverwritten)
{
    writeRaw(filePath(), GetParam().bytes);

    const DiskSecretVaultError error = vaultErrorOf([&] { vault.readSnapshot(); });
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(error.description(), QString::fromUtf8(GetParam().description));

    EXPECT_EQ(vault.readPassword(QStringLiteral("a")), SecretReadOutcome::unavailable());
    EXPECT_FALSE(vault.setPassword(QStringLiteral("new"), QStringLiteral("a")));
    EXPECT_FALSE(vault.deletePassword(QStringLiteral("a")));
    EXPECT_EQ(vaultErrorOf([&] { vault.writeSnapshot(SecretSnapshot{}); }), GetParam().error);
    EXPECT_EQ(vaultErrorOf([&] { vault.deleteVault(); }), GetParam().error);
    EXPECT_EQ(contentsOf(filePath()), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedVaultFiles,
    ::testing::Values(
        RefusedFileCase{"NotJson", "not json at all", DiskSecretVaultError::corrupt(),
                        "The credential vault is damaged or has an unexpected format."},
        RefusedFileCase{"NoVaultID", R"({"entries":[],"version":1})", DiskSecretVaultError::corrupt(),
                        "The credential vault is damaged or has an unexpected format."},
        RefusedFileCase{"BadVaultID", R"({"entries":[],"vaultID":"vault-1","version":1})",
                        DiskSecretVaultError::corrupt(),
                        "The credential vault is damaged or has an unexpected format."},
        RefusedFileCase{"UnknownNamespace", envelope(R"({"account":"a","data":"cHc=","namespace":"older"})"),
                        DiskSecretVaultError::corrupt(),
                        "The credential vault is damaged or has an unexpected format."},
        RefusedFileCase{"BadBase64", envelope(R"({"account":"a","data":"c*c=","namespace":"current"})"),
                        DiskSecretVaultError::corrupt(),
                        "The credential vault is damaged or has an unexpected format."},
        RefusedFileCase{"BadUtf8", envelope("{\"account\":\"\xFF\",\"data\":\"\",\"namespace\":\"current\"}"),
                        DiskSecretVaultError::corrupt(),
                        "The credential vault is damaged or has an unexpected format."},
        RefusedFileCase{"Version2", envelope("", "2"), DiskSecretVaultError::unsupportedVersion(2),
                        "Credential vault version 2 is not supported."},
        RefusedFileCase{"EmptyAccount", envelope(R"({"account":"","data":"","namespace":"current"})"),
                        DiskSecretVaultError::invalidAccount(),
                        "The credential vault contains an invalid account identifier."},
        RefusedFileCase{"Duplicate",
                        envelope(R"({"account":"a","data":"","namespace":"legacy"},)"
                                 R"({"account":"b","data":"","namespace":"current"},)"
                                 R"({"account":"a","data":"cHc=","namespace":"legacy"})"),
                        DiskSecretVaultError::duplicateEntry(legacyID(QStringLiteral("a"))),
                        "The credential vault contains duplicate entries."}),
    [](const ::testing::TestParamInfo<RefusedFileCase> &info) { return std::string(info.param.name); });

TEST_F(DiskSecretVaultTest, TheSameAccountUnderBothNamespacesIsValid)
{
    writeRaw(filePath(), envelope(R"({"account":"a","data":"MQ==","namespace":"current"},)"
                                  R"({"account":"a","data":"Mg==","namespace":"legacy","note":"ignored"})"));
    EXPECT_EQ(vault.readSnapshot(), snapshotOf({{currentID(QStringLiteral("a")), QByteArray("1")},
                                                {legacyID(QStringLiteral("a")), QByteArray("2")}}));
}

TEST_F(DiskSecretVaultTest, EntryAndSizeLimitsApplyToReadingAndWriting)
{
    vault.maximumEntries = 2;
    const SecretSnapshot three = snapshotOf({{currentID(QStringLiteral("a")), "1"},
                                             {currentID(QStringLiteral("b")), "2"},
                                             {currentID(QStringLiteral("c")), "3"}});
    EXPECT_EQ(vaultErrorOf([&] { vault.writeSnapshot(three); }), DiskSecretVaultError::tooManyEntries(3));
    EXPECT_FALSE(vault.exists()) << "refused before anything is written";

    writeRaw(filePath(), envelope(R"({"account":"a","data":"","namespace":"current"},)"
                                  R"({"account":"b","data":"","namespace":"current"},)"
                                  R"({"account":"c","data":"","namespace":"current"})"));
    EXPECT_EQ(vaultErrorOf([&] { vault.readSnapshot(); }), DiskSecretVaultError::tooManyEntries(3));

    vault.maximumEntries = DiskSecretVault::standardMaximumEntries;
    const qint64 size = QFileInfo(filePath()).size();
    vault.maximumFileSize = size - 1;
    const DiskSecretVaultError tooLarge = vaultErrorOf([&] { vault.readSnapshot(); });
    EXPECT_EQ(tooLarge, DiskSecretVaultError::fileTooLarge(size));
    EXPECT_EQ(tooLarge.description(), QStringLiteral("The credential vault is larger than allowed."));

    ASSERT_EQ(::unlink(QFile::encodeName(filePath()).constData()), 0);
    vault.maximumFileSize = 80;
    const SecretSnapshot big = snapshotOf({{currentID(QStringLiteral("a")), QByteArray(100, 'x')}});
    EXPECT_EQ(vaultErrorOf([&] { vault.writeSnapshot(big); }).kind(), DiskSecretVaultError::Kind::fileTooLarge);
    EXPECT_FALSE(vault.exists());
}

TEST_F(DiskSecretVaultTest, ASymbolicLinkIsRefusedAtTheFileAndTheFolder)
{
    const QString target = path(QStringLiteral("elsewhere.json"));
    writeRaw(target, envelope(""));
    QDir().mkpath(folder());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(filePath()).constData()), 0);

    const DiskSecretVaultError error = vaultErrorOf([&] { vault.readSnapshot(); });
    EXPECT_EQ(error, DiskSecretVaultError::symbolicLink());
    EXPECT_EQ(error.description(), QStringLiteral("The credential vault path is a symbolic link."));
    EXPECT_TRUE(vault.exists());
    EXPECT_FALSE(vault.setPassword(QStringLiteral("pw"), QStringLiteral("a")));
    EXPECT_EQ(contentsOf(target), envelope(""));

    // A linked folder is refused before anything is written into it.
    const QString realFolder = path(QStringLiteral("real"));
    QDir().mkpath(realFolder);
    const QString linkedFolder = path(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(realFolder).constData(), QFile::encodeName(linkedFolder).constData()), 0);
    const DiskSecretVault linked = DiskSecretVault::atPath(linkedFolder + QStringLiteral("/secrets-v1.json"));
    EXPECT_EQ(vaultErrorOf([&] { linked.writeSnapshot(SecretSnapshot{}); }), DiskSecretVaultError::symbolicLink());
    EXPECT_TRUE(QDir(realFolder).isEmpty());
}

TEST_F(DiskSecretVaultTest, AFolderOpenToOthersIsNarrowedToTheOwner)
{
    vault.writeSnapshot(SecretSnapshot{});
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    vault.readSnapshot();
    EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(DiskSecretVaultTest, AFileOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    vault.writeSnapshot(SecretSnapshot{});
    ASSERT_EQ(::chown(QFile::encodeName(filePath()).constData(), 4242, 4242), 0);
    const DiskSecretVaultError error = vaultErrorOf([&] { vault.readSnapshot(); });
    EXPECT_EQ(error, DiskSecretVaultError::wrongOwner(0, 4242));
    EXPECT_EQ(error.description(), QStringLiteral("The credential vault is owned by another user."));
}

TEST_F(DiskSecretVaultTest, StagedFilesOfAnInterruptedWriteAreRemovedOnlyWhenTheyMatch)
{
    vault.writeSnapshot(SecretSnapshot{});
    const QString staged = folder() + QStringLiteral("/.secrets-v1.json.") + kUUID + QStringLiteral(".tmp");
    const QString lowerCase = folder() + QStringLiteral("/.secrets-v1.json.") + kUUID.toLower() + QStringLiteral(".tmp");
    const QString notUUID = folder() + QStringLiteral("/.secrets-v1.json.backup.tmp");
    const QString otherName = folder() + QStringLiteral("/secrets-v1.json.") + kUUID + QStringLiteral(".tmp");
    for (const QString &file : {staged, lowerCase, notUUID, otherName})
        writeRaw(file, "half");

    vault.readSnapshot();
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_FALSE(QFile::exists(lowerCase));
    EXPECT_TRUE(QFile::exists(notUUID));
    EXPECT_TRUE(QFile::exists(otherName));

    // A directory under a staged name is not something the vault removes.
    ASSERT_TRUE(QDir().mkpath(staged));
    EXPECT_EQ(vaultErrorOf([&] { vault.readSnapshot(); }), DiskSecretVaultError::nonRegularFile());
}

TEST_F(DiskSecretVaultTest, AFailureBeforeTheRenameKeepsTheOldFileAndNoStagedFile)
{
    ASSERT_TRUE(vault.setPassword(QStringLiteral("old"), QStringLiteral("a")));
    const QByteArray before = contentsOf(filePath());
    QString stagedSeen;
    vault.beforeRename = [&](const QUrl &stagedFile) {
        stagedSeen = stagedFile.toLocalFile();
        EXPECT_EQ(modeOf(stagedSeen), 0600u);
        throw PosixError(EIO);
    };

    EXPECT_FALSE(vault.setPassword(QStringLiteral("new"), QStringLiteral("a")));
    EXPECT_THROW(vault.writeSnapshot(SecretSnapshot{}), PosixError);

    EXPECT_TRUE(QFileInfo(stagedSeen).fileName().startsWith(QStringLiteral(".secrets-v1.json.")));
    EXPECT_EQ(contentsOf(filePath()), before);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("secrets-v1.json")});
}

TEST_F(DiskSecretVaultTest, ReadsAdoptOlderNamesUnderTheCurrentOne)
{
    vault.writeSnapshot(snapshotOf({{legacyID(QStringLiteral("x")), "short"}, {legacyID(QStringLiteral("m@n")), "full"}}));

    EXPECT_EQ(vault.readPassword(QStringLiteral("x@y")), SecretReadOutcome::found(QStringLiteral("short")));
    EXPECT_EQ(vault.readPassword(QStringLiteral("m@n")), SecretReadOutcome::found(QStringLiteral("full")));

    // The local-part item is copied, never removed; the full legacy item moves.
    EXPECT_EQ(vault.readSnapshot(), snapshotOf({{currentID(QStringLiteral("x@y")), "short"},
                                                {currentID(QStringLiteral("m@n")), "full"},
                                                {legacyID(QStringLiteral("x")), "short"}}));
}

TEST_F(DiskSecretVaultTest, PasswordOperationsOnMissingEmptyAndBinaryItems)
{
    EXPECT_EQ(vault.readPassword(QStringLiteral("a")), SecretReadOutcome::unavailable()) << "no vault is not empty";
    EXPECT_TRUE(vault.deletePassword(QStringLiteral("a")));
    EXPECT_FALSE(vault.exists()) << "deleting from no vault touches nothing";
    EXPECT_EQ(vault.readPassword(QString()), SecretReadOutcome::missing());
    EXPECT_FALSE(vault.setPassword(QStringLiteral("pw"), QString()));

    vault.writeSnapshot(snapshotOf({{currentID(QStringLiteral("bin")), QByteArray("\xFF\xFE")},
                                    {currentID(QStringLiteral("bin@host")), QByteArray("ok")}}));
    EXPECT_EQ(vault.readPassword(QStringLiteral("bin")), SecretReadOutcome::unavailable());
    EXPECT_EQ(vault.readPassword(QStringLiteral("nobody")), SecretReadOutcome::missing());

    const ino_t inode = inodeOf(filePath());
    EXPECT_TRUE(vault.deletePassword(QStringLiteral("nobody")));
    EXPECT_EQ(inodeOf(filePath()), inode) << "nothing to delete: the file is not rewritten";

    EXPECT_TRUE(vault.deletePassword(QStringLiteral("bin@host")));
    EXPECT_EQ(vault.readSnapshot(), SecretSnapshot{}) << "the full and the local-part item are gone";
    EXPECT_TRUE(vault.exists()) << "the last entry leaves an empty vault";
}

TEST_F(DiskSecretVaultTest, ConcurrentWritersNeverDropAWrite)
{
    vault.writeSnapshot(SecretSnapshot{});
    constexpr int threads = 6;
    constexpr int writesPerThread = 15;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < threads; ++thread) {
        writers.emplace_back([this, thread] {
            const DiskSecretVault sameFile = DiskSecretVault::atPath(filePath());
            for (int write = 0; write < writesPerThread; ++write) {
                EXPECT_TRUE(sameFile.setPassword(QStringLiteral("v%1").arg(write),
                                                 QStringLiteral("t%1-%2").arg(thread).arg(write)));
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    const SecretSnapshot result = vault.readSnapshot();
    EXPECT_EQ(result.items.size(), static_cast<size_t>(threads * writesPerThread));
    for (int thread = 0; thread < threads; ++thread) {
        for (int write = 0; write < writesPerThread; ++write) {
            EXPECT_EQ(vault.readPassword(QStringLiteral("t%1-%2").arg(thread).arg(write)),
                      SecretReadOutcome::found(QStringLiteral("v%1").arg(write)));
        }
    }
}

TEST_F(DiskSecretVaultTest, DeletingRemovesOnlyAValidVault)
{
    vault.deleteVault(); // nothing there: fine
    vault.writeSnapshot(snapshotOf({{currentID(QStringLiteral("a")), "1"}}));
    vault.deleteVault();
    EXPECT_FALSE(vault.exists());
    EXPECT_EQ(vaultErrorOf([&] { vault.readSnapshot(); }), DiskSecretVaultError::missing());
}

TEST(DiskSecretVaultPathTest, APathWithoutAFolderOrNameIsInvalid)
{
    for (const QUrl &url : {QUrl(QStringLiteral("https://example.org/secrets-v1.json")), QUrl::fromLocalFile(QStringLiteral("/secrets-v1.json")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/folder/"))}) {
        DiskSecretVault vault;
        vault.fileURL = url;
        try {
            vault.writeSnapshot(SecretSnapshot{});
            ADD_FAILURE() << "written to " << url.toString().toStdString();
        } catch (const DiskSecretVaultError &error) {
            EXPECT_EQ(error, DiskSecretVaultError::invalidFileURL()) << url.toString().toStdString();
        }
    }
}
