#pragma once

#include "shell/core/ShellCommands.h"
#include "state/AppState.h"
#include "StateSuitesTest.h"

#include <QList>
#include <QString>

#include <memory>

// An account state with the operations of subsystems this build lacks
// installed as recorders, so that commands can be followed to the call they
// make. Every test starts and ends with no operation installed.
class CommandsFixture : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        ShellCommands::pendingOperations() = {};
    }

    void TearDown() override
    {
        ShellCommands::pendingOperations() = {};
        StateSuitesTest::TearDown();
    }

    // Installs every pending operation, each call written to `calls`, and
    // marks every pending view as present.
    void installRecordingOperations()
    {
        ShellCommands::PendingOperations &operations = ShellCommands::pendingOperations();
        operations.syncNow = [this](AppState &) { calls.append(QStringLiteral("syncNow")); };
        operations.selectAdjacentEmail = [this](AppState &, int offset) {
            calls.append(QStringLiteral("selectAdjacentEmail %1").arg(offset));
        };
        operations.canMakeTaskFromSelectedEmail = [this](AppState &) { return canMakeTask; };
        operations.makeTaskFromSelectedEmail = [this](AppState &) { calls.append(QStringLiteral("makeTask")); };
        operations.workClockHasStartedToday = [this](AppState &) { return workClockStarted; };
        operations.stopWorkClockForToday = [this](AppState &, const QDateTime &) {
            calls.append(QStringLiteral("stopWork"));
        };
        operations.presentQuickCapture = [this](AppState &, GlobalHotKeys::Kind kind) {
            calls.append(kind == GlobalHotKeys::Kind::log ? QStringLiteral("capture log")
                                                          : QStringLiteral("capture ask"));
        };
        operations.openWeeklyRecap = [this](AppState &, const QDateTime &) { calls.append(QStringLiteral("recap")); };
        operations.globalSearchOverlay = true;
        operations.notebookCaptureOverlay = true;
        operations.newMessageComposer = true;
    }

    static void makeReady(AppState &state) { state.navigation().launchPhase.set(LaunchPhase::ready); }

    static void enableAddons(AppState &state, const QSet<QString> &ids) { state.addons().enabledAddonIDs.set(ids); }

    // An Exchange account with every setting it needs, written without the
    // secret store (restore() runs no change handler).
    static void configureExchange(AppState &state)
    {
        state.accountConnection().serverURL.restore(QStringLiteral("https://mail.example.org/EWS/Exchange.asmx"));
        state.accountConnection().username.restore(QStringLiteral("ada@example.org"));
        state.accountConnection().password.restore(QStringLiteral("secret"));
    }

    QStringList calls;
    bool canMakeTask = false;
    bool workClockStarted = false;
};
