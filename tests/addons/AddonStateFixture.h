#pragma once

// A state bound to a temporary account folder with a real account database,
// and a way to wait for the add-on operations' futures without sleeping.

#include "FakeClock.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include "addons/AddonOperations.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThreadPool>

#include <gtest/gtest.h>

// Delivers the main thread's events until `future` finished. Blocks while no
// event is due (each worker result arrives as one); the deadline only ends a
// wait for a result that never comes.
template<typename T>
QFuture<T> awaitFuture(QFuture<T> future)
{
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(future.isFinished());
    return future;
}

inline bool awaitResult(QFuture<bool> future)
{
    return awaitFuture(future).result();
}

class AddonStateTestBase : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeAccountState();
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        state.reset();
        StateSuitesTest::TearDown();
    }

    std::unique_ptr<AppState> makeAccountState(bool standaloneDemo = false) const
    {
        AppStateBinding result = binding();
        result.accountPaths.rootDirectory = path(QStringLiteral("Accounts/acc"));
        result.accountPaths.databaseURL = path(QStringLiteral("Accounts/acc/mail.sqlite"));
        result.isStandaloneDemoMode = standaloneDemo;
        result.clock = clock;
        QDir().mkpath(result.accountPaths.rootDirectory);
        return std::make_unique<AppState>(result);
    }

    // Replaces the state as a restart would: the old one is gone first.
    void restart()
    {
        QThreadPool::globalInstance()->waitForDone();
        state.reset();
        state = makeAccountState();
    }

    AddonOperations &operations() { return state->addonOperations(); }
    AddonsState &addons() { return state->addons(); }
    void load() { awaitFuture(operations().loadAddons()); }
    bool install(const QString &id, bool enabled = true) { return awaitResult(operations().setAddonEnabled(id, enabled)); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<AppState> state;
};
