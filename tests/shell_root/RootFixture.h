#pragma once

// A state for the root view's tests: temporary settings suites, a database
// path in the test's folder, a delay scheduler moved by hand, and a gate
// that holds the worker steps of opening and restoring until the test lets
// them go.

#include "FakeClock.h"
#include "ManualDelayScheduler.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include "state/AccountBootstrap.h"
#include "state/AppState.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Delivers the main thread's events until `done` holds; blocks while nothing
// is due instead of sleeping. The watchdog only ends a wait for a result that
// never comes.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds watchdog = std::chrono::seconds(20))
{
    QDeadlineTimer deadline(watchdog);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(watchdog);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Holds a worker step until released; counts how often the step began.
class WorkerGate
{
public:
    void pass()
    {
        ++m_calls;
        m_entered.release();
        m_open.acquire();
    }
    // Waits (bounded) until a worker reached the gate.
    bool awaitEntry() { return m_entered.tryAcquire(1, 20000); }
    void release(int count = 1) { m_open.release(count); }
    int calls() const { return m_calls.load(); }

private:
    QSemaphore m_entered;
    QSemaphore m_open;
    std::atomic<int> m_calls{0};
};

class RootStateTest : public StateSuitesTest
{
protected:
    void TearDown() override
    {
        // No worker may stay parked at the gate after the test.
        gate.release(100);
        // Work the test started ends and hands its results to the main
        // thread while the application object still lives.
        for (int round = 0; round < 10; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        StateSuitesTest::TearDown();
    }

    std::unique_ptr<AppState> makeRootState(std::optional<QString> initializationError = std::nullopt)
    {
        AppStateBinding result = binding();
        result.accountPaths.profileID = profileID;
        result.accountPaths.rootDirectory = path(QStringLiteral("account"));
        result.accountPaths.databaseURL = path(QStringLiteral("account/mail.sqlite"));
        result.accountInitializationError = std::move(initializationError);
        result.clock = clock;
        result.delayScheduler = scheduler;
        return std::make_unique<AppState>(result);
    }

    // Opening that reports `storedTotal` messages without touching a file.
    static void openWith(AppState &state, qint64 storedTotal)
    {
        state.accountBootstrap().openStore = [storedTotal](AccountStore &) {
            AccountBootstrap::StoreSnapshot snapshot;
            snapshot.storedTotal = storedTotal;
            return snapshot;
        };
    }

    // Opening held at the gate, then reporting `storedTotal` messages.
    void openThroughGate(AppState &state, qint64 storedTotal)
    {
        state.accountBootstrap().openStore = [this, storedTotal](AccountStore &) {
            gate.pass();
            AccountBootstrap::StoreSnapshot snapshot;
            snapshot.storedTotal = storedTotal;
            return snapshot;
        };
    }

    static void failOpening(AppState &state, const QString &message)
    {
        state.accountBootstrap().openStore = [message](AccountStore &) -> AccountBootstrap::StoreSnapshot {
            throw StoreError::sqlite(message);
        };
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> scheduler = std::make_shared<ManualDelayScheduler>(clock);
    WorkerGate gate;
};
