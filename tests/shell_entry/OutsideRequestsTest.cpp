#include "EntryFixture.h"

#include "platform/QuitSignals.h"
#include "shell/ApplicationLinkServer.h"
#include "shell/QuorvexMailApp.h"
#include "update/AppTerminationCoordinator.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <csignal>

// What reaches the running program from outside its window, wired as the
// program wires it: quit signals and links handed over by other launches.

namespace {

std::atomic<int> outsideRequestsExitStatus{-1};

void recordOutsideRequestsExit(int status)
{
    outsideRequestsExitStatus.store(status);
}

class OutsideRequestsTest : public EntryTest
{
protected:
    std::unique_ptr<QuorvexMailApp> makeApp()
    {
        QuorvexMailApp::Services services;
        services.stateFactory = factory();
        services.termination = &termination;
        auto app = std::make_unique<QuorvexMailApp>(std::move(services));
        app->terminate = [this] { ++terminations; };
        return app;
    }

    // Runs `work` on another thread (a second launch blocks on the socket)
    // while this thread's event loop answers.
    static void runBesideEventLoop(const std::function<void()> &work)
    {
        std::unique_ptr<QThread> thread(QThread::create(work));
        thread->start();
        QDeadlineTimer deadline(10000);
        while (!thread->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        thread->wait();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::shared_ptr<FakeClock> quitClock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> quitScheduler = std::make_shared<ManualDelayScheduler>(quitClock);
    AppTerminationCoordinator termination{quitScheduler};
    int terminations = 0;
};

TEST_F(OutsideRequestsTest, SigtermQuitsThroughTheCoordinatorWithinItsLimitAndASecondSignalEndsAtOnce)
{
    outsideRequestsExitStatus.store(-1);
    services->holdCall = QStringLiteral("flushNotes");
    auto app = makeApp();
    QuitSignals quitSignals(&recordOutsideRequestsExit);
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, app.get(), &QuorvexMailApp::requestQuit);

    ASSERT_EQ(::raise(SIGTERM), 0);
    settle();
    EXPECT_TRUE(app->isQuitAdmitted());
    EXPECT_TRUE(services->calls.contains(QStringLiteral("finalizeTriage")));
    EXPECT_TRUE(services->isHolding()) << "the notes are being written";
    EXPECT_EQ(terminations, 0) << "the process waits for the quit-time writes";
    EXPECT_EQ(outsideRequestsExitStatus.load(), -1);

    // The desktop insists while the writes are stuck.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(outsideRequestsExitStatus.load(), 128 + SIGTERM);

    // Left alone, the coordinator's own limit ends the wait.
    quitScheduler->advance(AppTerminationCoordinator::flushLimit);
    EXPECT_EQ(terminations, 1);
    services->holdCall.clear();
    services->release();
    settle();
    EXPECT_EQ(terminations, 1);
}

TEST_F(OutsideRequestsTest, ABurstOfHandedOverLinksChangesTheSpaceOnce)
{
    auto app = makeApp();
    const QString name = QStringLiteral("quorvex-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    ApplicationLinkServer server(name);
    ASSERT_TRUE(server.listen());
    QObject::connect(&server, &ApplicationLinkServer::linkReceived, app.get(), &QuorvexMailApp::openLink);
    QObject context;
    int spaceChanges = 0;
    app->appState().navigation().mode.onChanged(&context, [&] { ++spaceChanges; });

    // Thousands of alternating space links in one hand-over: each would
    // rebuild the sidebar and the space.
    QStringList burst;
    for (int index = 0; index < 3000; ++index)
        burst.append(index % 2 ? QStringLiteral("quorvex://calendar") : QStringLiteral("quorvex://focus"));
    burst.append(QStringLiteral("quorvex://people"));
    bool delivered = false;
    runBesideEventLoop([&] { delivered = ApplicationLinkServer::sendToRunning(name, burst); });
    ASSERT_TRUE(delivered);
    settle();

    EXPECT_EQ(spaceChanges, 1);
    EXPECT_EQ(app->appState().navigation().mode(), AppMode::people);
}

TEST_F(OutsideRequestsTest, TheBrowsersSignInAnswerHandedOverByASecondLaunchReachesTheSignIn)
{
    auto app = makeApp();
    const QString name = QStringLiteral("quorvex-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    ApplicationLinkServer server(name);
    ASSERT_TRUE(server.listen());
    QObject::connect(&server, &ApplicationLinkServer::linkReceived, app.get(), &QuorvexMailApp::openLink);

    const QString answer = QStringLiteral("quorvexmail://auth?code=M.C105_BAY.2.U.c0de&state=6F9619FF-8B86-4D11-"
                                          "B42D-00C04FC964FF&session_state=5f0e");
    bool delivered = false;
    runBesideEventLoop([&] { delivered = ApplicationLinkServer::sendToRunning(name, {answer}); });
    ASSERT_TRUE(delivered);
    settle();
    EXPECT_EQ(graphSignIn->callbacks(), QList<QUrl>{QUrl(answer)});
}

} // namespace
