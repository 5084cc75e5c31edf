#include "shell/ApplicationLinkServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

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

} // namespace
