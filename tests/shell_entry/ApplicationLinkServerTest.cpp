#include "shell/ApplicationLinkServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString uniqueSocketName()
{
    return QStringLiteral("quorvex-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
}

// Delivers events until `done` holds (the hand-over is read from the event loop).
bool deliverUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// The second launch: a separate thread, since it blocks on the socket while
// the first instance answers from the event loop of this one.
bool sendFromAnotherLaunch(const QString &name, const QStringList &links)
{
    bool delivered = false;
    std::unique_ptr<QThread> launch(QThread::create([&] { delivered = ApplicationLinkServer::sendToRunning(name, links); }));
    launch->start();
    deliverUntil([&] { return launch->isFinished(); });
    launch->wait();
    return delivered;
}

TEST(ApplicationLinkServerTest, ASecondLaunchHandsItsLinkToTheRunningInstanceOnce)
{
    const QString name = uniqueSocketName();
    ApplicationLinkServer first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &ApplicationLinkServer::linkReceived);
    QSignalSpy activated(&first, &ApplicationLinkServer::activationRequested);

    ApplicationLinkServer second(name);
    EXPECT_FALSE(second.listen()) << "the second launch must see the first running";
    EXPECT_FALSE(second.isListening());

    const QString link = QStringLiteral("quorvex://todo?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f");
    ASSERT_TRUE(sendFromAnotherLaunch(name, {link}));
    ASSERT_TRUE(deliverUntil([&] { return received.size() >= 1; }));
    // Nothing further arrives for the same hand-over.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), link);
    EXPECT_GE(activated.size(), 1);

    // Several links, and one with a line break that would smuggle in a second.
    received.clear();
    ASSERT_TRUE(sendFromAnotherLaunch(
        name, {QStringLiteral("quorvex://focus"), QStringLiteral("quorvex://people\nquorvex://calendar")}));
    ASSERT_TRUE(deliverUntil([&] { return received.size() >= 1; }));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("quorvex://focus"));
}

TEST(ApplicationLinkServerTest, TheSocketIsTheUsersOwn)
{
    ApplicationLinkServer server(uniqueSocketName());
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(server.socketOptions(), int(QLocalServer::UserAccessOption));
    const QFileInfo socket(server.fullServerName());
    ASSERT_TRUE(socket.exists());
    EXPECT_EQ(socket.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        EXPECT_TRUE(ApplicationLinkServer::defaultSocketName().startsWith(runtime));
    }
}

TEST(ApplicationLinkServerTest, AStaleSocketOfACrashedInstanceIsTakenOver)
{
    const QString name = uniqueSocketName();
    // A crashed instance leaves its socket file behind, with nobody listening.
    QFile leftOver(QDir(QDir::tempPath()).filePath(name));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    ApplicationLinkServer next(name);
    EXPECT_TRUE(next.listen());
    EXPECT_FALSE(ApplicationLinkServer::sendToRunning(uniqueSocketName(), {QStringLiteral("quorvex://focus")}, 200));
}

// Alternating space links filling most of one hand-over, ending with `last`.
QStringList linkBurst(const QString &last)
{
    QStringList links;
    qsizetype bytes = last.size() + 1;
    const QString spaces[] = {QStringLiteral("quorvex://focus"), QStringLiteral("quorvex://calendar")};
    while (bytes + 20 < ApplicationLinkServer::kMaximumMessageBytes) {
        links.append(spaces[links.size() % 2]);
        bytes += links.constLast().size() + 1;
    }
    links.append(last);
    return links;
}

TEST(ApplicationLinkServerTest, OfABurstOfLinksInOneHandOverOnlyTheLastIsActedOn)
{
    const QString name = uniqueSocketName();
    ApplicationLinkServer server(name);
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &ApplicationLinkServer::linkReceived);

    const QStringList burst = linkBurst(QStringLiteral("quorvex://people"));
    ASSERT_GT(burst.size(), 3000);
    ASSERT_TRUE(sendFromAnotherLaunch(name, burst));
    ASSERT_TRUE(deliverUntil([&] { return received.size() >= 1; }));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("quorvex://people"));

    // A hand-over that overruns the limit counts for nothing, not even in part.
    received.clear();
    std::unique_ptr<QThread> flood(QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(2000))
            return;
        socket.write(QByteArray("quorvex://focus\n").repeated(ApplicationLinkServer::kMaximumMessageBytes / 16 + 64));
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }));
    flood->start();
    deliverUntil([&] { return flood->isFinished(); });
    flood->wait();
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received.size(), 0);
}

TEST(ApplicationLinkServerTest, ALaunchHandsNothingToAListenerOfAnotherUser)
{
    const QString name = uniqueSocketName();
    ApplicationLinkServer listener(name);
    ASSERT_TRUE(listener.listen());
    QSignalSpy received(&listener, &ApplicationLinkServer::linkReceived);

    // The listener runs as this user; the launch expects someone else, as it
    // would find a listener that another user started at its name.
    const QString join = QStringLiteral("quorvex://collaboration/join?server=https://lab.example.org&code=qxi_abcdefghijkl");
    bool delivered = true;
    std::unique_ptr<QThread> launch(QThread::create(
        [&] { delivered = ApplicationLinkServer::sendToRunning(name, {join}, 2000, ::getuid() + 1); }));
    launch->start();
    deliverUntil([&] { return launch->isFinished(); });
    launch->wait();
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(received.size(), 0);

    EXPECT_TRUE(sendFromAnotherLaunch(name, {join})) << "the same user's listener gets it";
    EXPECT_TRUE(deliverUntil([&] { return received.size() == 1; }));
}

class LinkSocketFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_temporary.isValid() && m_runtime.isValid()); }

    static int modeOf(const QString &path)
    {
        struct stat status{};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }

    QString temporary() const { return m_temporary.path(); }
    QString runtime() const { return m_runtime.path(); }
    QString fallbackFolder(uid_t user) const
    {
        return QDir(temporary()).filePath(QStringLiteral("quorvex-mail-%1").arg(user));
    }

private:
    QTemporaryDir m_temporary;
    QTemporaryDir m_runtime;
};

TEST_F(LinkSocketFolderTest, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersAlone)
{
    const uid_t me = ::getuid();
    ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
    EXPECT_EQ(ApplicationLinkServer::socketNameFor(runtime(), temporary(), me),
              QDir(runtime()).filePath(QStringLiteral("quorvex-mail.socket")));

    // Open to others, or someone else's: the private fallback instead.
    const QString fallback = QDir(fallbackFolder(me)).filePath(QStringLiteral("quorvex-mail.socket"));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0755), 0);
    EXPECT_EQ(ApplicationLinkServer::socketNameFor(runtime(), temporary(), me), fallback);
    EXPECT_EQ(ApplicationLinkServer::socketNameFor(QString(), temporary(), me), fallback);
    EXPECT_EQ(modeOf(fallbackFolder(me)), 0700);
}

TEST_F(LinkSocketFolderTest, AFallbackFolderSomeoneElseMadeOrOpenedIsRefused)
{
    const uid_t me = ::getuid();
    // Another user made the folder first: here it is this test's own folder,
    // looked at as a launch of the next user id would.
    ASSERT_TRUE(QDir().mkdir(fallbackFolder(me + 1)));
    ASSERT_EQ(::chmod(QFile::encodeName(fallbackFolder(me + 1)).constData(), 0700), 0);
    EXPECT_EQ(ApplicationLinkServer::socketNameFor(QString(), temporary(), me + 1), QString());

    // The user's own folder, opened to everyone (anyone may have put a socket in it).
    ASSERT_TRUE(QDir().mkdir(fallbackFolder(me)));
    ASSERT_EQ(::chmod(QFile::encodeName(fallbackFolder(me)).constData(), 0777), 0);
    EXPECT_EQ(ApplicationLinkServer::socketNameFor(QString(), temporary(), me), QString());
    EXPECT_EQ(modeOf(fallbackFolder(me)), 0777) << "refused, not repaired";

    // A symbolic link in its place, even to a private folder.
    ASSERT_TRUE(QDir().rmdir(fallbackFolder(me)));
    ASSERT_TRUE(QFile::link(runtime(), fallbackFolder(me)));
    EXPECT_EQ(ApplicationLinkServer::socketNameFor(QString(), temporary(), me), QString());

    // Without a name the program runs alone: no listening, no hand-over.
    ApplicationLinkServer alone{QString()};
    EXPECT_FALSE(alone.listen());
    EXPECT_FALSE(ApplicationLinkServer::sendToRunning(QString(), {QStringLiteral("quorvex://focus")}, 200));
}

} // namespace
