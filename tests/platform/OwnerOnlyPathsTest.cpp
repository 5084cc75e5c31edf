#include "platform/OwnerOnlyPaths.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits of a path itself (a link is not followed); -1 when missing.
int ownerOnlyTestMode(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

void setOwnerOnlyTestMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

void writeOwnerOnlyTestFile(const QString &path, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    setOwnerOnlyTestMode(path, mode);
}

class OwnerOnlyPathsTest : public TempDirTest
{
};

TEST_F(OwnerOnlyPathsTest, MakeFolderMakesEveryMissingFolderPrivateButLeavesExistingParents)
{
    setOwnerOnlyTestMode(path(), 0755);
    // Even a umask that would leave the folders open to everyone.
    const mode_t previousMask = ::umask(0);
    const bool made = OwnerOnlyPaths::makeFolder(path(QStringLiteral("share/QuorvexMail/Accounts/one")));
    ::umask(previousMask);
    ASSERT_TRUE(made);
    for (const char *folder : {"share", "share/QuorvexMail", "share/QuorvexMail/Accounts", "share/QuorvexMail/Accounts/one"})
        EXPECT_EQ(ownerOnlyTestMode(path(QString::fromLatin1(folder))), 0700) << folder;
    EXPECT_EQ(ownerOnlyTestMode(path()), 0755) << "a parent that existed keeps its mode";

    // An existing folder asked for is narrowed; a file in the way is refused.
    setOwnerOnlyTestMode(path(QStringLiteral("share/QuorvexMail")), 0777);
    EXPECT_TRUE(OwnerOnlyPaths::makeFolder(path(QStringLiteral("share/QuorvexMail"))));
    EXPECT_EQ(ownerOnlyTestMode(path(QStringLiteral("share/QuorvexMail"))), 0700);
    writeOwnerOnlyTestFile(path(QStringLiteral("taken")), 0644);
    EXPECT_FALSE(OwnerOnlyPaths::makeFolder(path(QStringLiteral("taken"))));
    EXPECT_FALSE(OwnerOnlyPaths::makeFolder(path(QStringLiteral("taken/below"))));
}

TEST_F(OwnerOnlyPathsTest, TightenTakesAwayGroupAndOtherAccessOnly)
{
    struct Case
    {
        const char *name;
        bool folder;
        mode_t before;
        int after;
    };
    const Case cases[] = {
        {"open-folder", true, 0755, 0700},  {"shared-folder", true, 0777, 0700},
        {"private-folder", true, 0700, 0700}, {"suite.json", false, 0644, 0600},
        {"everyone.json", false, 0666, 0600}, {"read-only.json", false, 0400, 0400},
        {"executable", false, 0755, 0600},
    };
    for (const Case &entry : cases) {
        const QString target = path(QString::fromLatin1(entry.name));
        if (entry.folder) {
            ASSERT_TRUE(QDir().mkdir(target));
            setOwnerOnlyTestMode(target, entry.before);
        } else {
            writeOwnerOnlyTestFile(target, entry.before);
        }
        EXPECT_TRUE(OwnerOnlyPaths::tighten(target)) << entry.name;
        EXPECT_EQ(ownerOnlyTestMode(target), entry.after) << entry.name;
    }

    // A symbolic link is not followed: what it points at keeps its mode.
    writeOwnerOnlyTestFile(path(QStringLiteral("elsewhere.json")), 0644);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere.json")), path(QStringLiteral("link.json"))));
    EXPECT_TRUE(OwnerOnlyPaths::tighten(path(QStringLiteral("link.json"))));
    EXPECT_EQ(ownerOnlyTestMode(path(QStringLiteral("elsewhere.json"))), 0644);
    EXPECT_TRUE(OwnerOnlyPaths::tighten(path(QStringLiteral("missing"))));
}

TEST_F(OwnerOnlyPathsTest, TightenFolderAndFilesCoversTheFilesDirectlyInside)
{
    const QString folder = path(QStringLiteral("QuorvexMail"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/nested")));
    setOwnerOnlyTestMode(folder, 0755);
    writeOwnerOnlyTestFile(folder + QStringLiteral("/standard.json"), 0644);
    writeOwnerOnlyTestFile(folder + QStringLiteral("/.hidden.json"), 0644);
    writeOwnerOnlyTestFile(folder + QStringLiteral("/nested/deeper.json"), 0644);

    EXPECT_TRUE(OwnerOnlyPaths::tightenFolderAndFiles(folder));
    EXPECT_EQ(ownerOnlyTestMode(folder), 0700);
    EXPECT_EQ(ownerOnlyTestMode(folder + QStringLiteral("/standard.json")), 0600);
    EXPECT_EQ(ownerOnlyTestMode(folder + QStringLiteral("/.hidden.json")), 0600);
    EXPECT_EQ(ownerOnlyTestMode(folder + QStringLiteral("/nested/deeper.json")), 0644);
}

TEST_F(OwnerOnlyPathsTest, APrivateFolderIsARealFolderOfItsOwnerAloneAndNeverRepaired)
{
    const uid_t me = ::geteuid();
    const QString mine = path(QStringLiteral("mine"));
    EXPECT_EQ(OwnerOnlyPaths::ensurePrivateFolder(mine, me), std::nullopt);
    EXPECT_EQ(ownerOnlyTestMode(mine), 0700);
    EXPECT_EQ(OwnerOnlyPaths::ensurePrivateFolder(mine, me), std::nullopt) << "an existing private folder is fine";

    // What another user could have left at the name first.
    const QString open = path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    setOwnerOnlyTestMode(open, 0777);
    const QString file = path(QStringLiteral("file"));
    writeOwnerOnlyTestFile(file, 0600);
    const QString link = path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(mine, link));

    EXPECT_NE(OwnerOnlyPaths::ensurePrivateFolder(open, me), std::nullopt);
    EXPECT_EQ(ownerOnlyTestMode(open), 0777) << "a folder of doubtful origin is refused, not repaired";
    EXPECT_NE(OwnerOnlyPaths::ensurePrivateFolder(file, me), std::nullopt);
    EXPECT_NE(OwnerOnlyPaths::ensurePrivateFolder(link, me), std::nullopt);
    // The folder made above, seen by a user who does not own it.
    EXPECT_NE(OwnerOnlyPaths::privateFolderProblem(mine, me + 1), std::nullopt);
    EXPECT_NE(OwnerOnlyPaths::ensurePrivateFolder(path(QStringLiteral("missing/below")), me), std::nullopt);
}

} // namespace
