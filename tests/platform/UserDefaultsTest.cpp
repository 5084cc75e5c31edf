#include "platform/UserDefaults.h"

#include "TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>

#include <sys/stat.h>

class UserDefaultsTest : public TempDirTest
{
protected:
    QString suitePath() const { return path(QStringLiteral("suite.json")); }
};

TEST_F(UserDefaultsTest, TypedReadersTreatAnotherTypeAsAbsent)
{
    auto defaults = UserDefaults::atPath(suitePath());
    defaults.setString(QStringLiteral("text"), QStringLiteral("dark"));
    defaults.setBoolean(QStringLiteral("flag"), true);
    defaults.setNumber(QStringLiteral("real"), 1.5);
    defaults.setInteger(QStringLiteral("whole"), 42);
    defaults.set(QStringLiteral("mixed"), QJsonArray{QStringLiteral("a"), 1});

    EXPECT_EQ(defaults.string(QStringLiteral("text")), QStringLiteral("dark"));
    EXPECT_EQ(defaults.boolean(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(defaults.boolean(QStringLiteral("flag")), true);
    EXPECT_EQ(defaults.string(QStringLiteral("flag")), std::nullopt);
    EXPECT_EQ(defaults.number(QStringLiteral("flag")), std::nullopt);
    EXPECT_EQ(defaults.number(QStringLiteral("real")), 1.5);
    EXPECT_EQ(defaults.integer(QStringLiteral("real")), std::nullopt);
    EXPECT_EQ(defaults.integer(QStringLiteral("whole")), 42);
    EXPECT_EQ(defaults.stringList(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(defaults.string(QStringLiteral("missing")), std::nullopt);
}

TEST_F(UserDefaultsTest, ValuesSurviveAReopenWithTheirTypes)
{
    {
        auto defaults = UserDefaults::atPath(suitePath());
        defaults.setStringList(QStringLiteral("scope"), {QStringLiteral("inbox"), QStringLiteral("sentitems")});
        defaults.setData(QStringLiteral("blob"), QByteArray("\x00\xff\x10", 3));
        defaults.setBoolean(QStringLiteral("flag"), false);
    }
    // The last handle is gone, so this reads the file afresh.
    auto reopened = UserDefaults::atPath(suitePath());
    EXPECT_EQ(reopened.stringList(QStringLiteral("scope")),
              QStringList({QStringLiteral("inbox"), QStringLiteral("sentitems")}));
    EXPECT_EQ(reopened.data(QStringLiteral("blob")), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(reopened.object(QStringLiteral("blob")), std::nullopt);
    EXPECT_EQ(reopened.boolean(QStringLiteral("flag")), false);
}

TEST_F(UserDefaultsTest, HandlesOfOneFileShareWritesAndAnnounceThem)
{
    auto first = UserDefaults::atPath(suitePath());
    auto second = UserDefaults::atPath(suitePath());
    QSignalSpy spy(second.suite(), &UserDefaultsSuite::changed);

    first.setString(QStringLiteral("appearance"), QStringLiteral("sepia"));
    EXPECT_EQ(second.string(QStringLiteral("appearance")), QStringLiteral("sepia"));
    first.setString(QStringLiteral("appearance"), QStringLiteral("sepia")); // unchanged: silent
    first.remove(QStringLiteral("appearance"));
    EXPECT_FALSE(second.contains(QStringLiteral("appearance")));

    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("appearance"));
}

TEST_F(UserDefaultsTest, NullRemovesTheKey)
{
    auto defaults = UserDefaults::atPath(suitePath());
    defaults.setInteger(QStringLiteral("count"), 3);
    defaults.set(QStringLiteral("count"), QJsonValue::Null);
    EXPECT_FALSE(defaults.contains(QStringLiteral("count")));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsSetAsideNotOverwritten)
{
    {
        QFile file(suitePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    auto defaults = UserDefaults::atPath(suitePath());
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(suitePath() + QStringLiteral(".corrupt")));
    defaults.setBoolean(QStringLiteral("fresh"), true);
    EXPECT_EQ(UserDefaults::atPath(suitePath()).boolean(QStringLiteral("fresh")), true);
}

// Suites hold servers, user names and confirmed certificate fingerprints: no
// other local user may read them, whatever the umask or an earlier version left.
TEST_F(UserDefaultsTest, EveryWriteLeavesTheSuiteAndItsFolderOwnerOnly)
{
    const auto modeOf = [](const QString &target) {
        struct stat status{};
        return ::stat(QFile::encodeName(target).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    const QString folder = path(QStringLiteral("config/QuorvexMail"));
    const QString file = folder + QStringLiteral("/standard.json");
    const mode_t previousMask = ::umask(0);
    auto defaults = UserDefaults::atPath(file);
    defaults.setString(QStringLiteral("server"), QStringLiteral("https://mail.example.org"));
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(path(QStringLiteral("config"))), 0700) << "a folder made for the suite is private too";

    // Opened up by something else between writes: each kind of write closes it again.
    const std::function<void()> writes[] = {
        [&] { defaults.setBoolean(QStringLiteral("confirmed"), true); },
        [&] { defaults.remove(QStringLiteral("confirmed")); },
        [&] { EXPECT_TRUE(defaults.synchronize()); },
    };
    for (const auto &write : writes) {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        write();
        EXPECT_EQ(modeOf(file), 0600);
        EXPECT_EQ(modeOf(folder), 0700);
    }
    ::umask(previousMask);
    EXPECT_EQ(UserDefaults::atPath(file).string(QStringLiteral("server")), QStringLiteral("https://mail.example.org"));
}
