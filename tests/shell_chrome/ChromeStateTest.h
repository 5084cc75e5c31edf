#pragma once

// A state for the chrome's widget and title tests: temporary settings
// suites, a clock that stands still at Monday 2 March 2026, 09:00 UTC, and
// British English number and date formats in UTC. No operation or view of
// the subsystems this build lacks is installed unless a test installs it.

#include "FakeClock.h"
#include "shell/core/ShellCommands.h"
#include "StateSuitesTest.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdlib>
#include <memory>

class ChromeStateTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        ShellCommands::pendingOperations() = {};
        setenv("TZ", "UTC", 1);
        tzset();
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_previousLocale);
        ShellCommands::pendingOperations() = {};
        StateSuitesTest::TearDown();
    }

    std::unique_ptr<AppState> makeChromeState() const
    {
        AppStateBinding withClock = binding();
        withClock.clock = clock;
        return std::make_unique<AppState>(std::move(withClock));
    }

    // Delivers the rebuilds the views scheduled for the next turn of the loop.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

private:
    QLocale m_previousLocale;
};
