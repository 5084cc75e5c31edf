#pragma once

#include <QList>
#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns the requests to end the program that arrive as signals (SIGTERM at
// log-out or from `kill`, SIGINT from a terminal, SIGHUP when the terminal
// goes away) into the ordinary quit path, so that what must be written is
// written first; their default action would end the process on the spot.
// The handler only writes the signal's number to a pipe, whose reading end
// is watched from the event loop. A second signal ends the process at once,
// from the handler itself, for a quit that is stuck or was refused.
//
// One instance at a time; main thread only. The handlers that were installed
// before come back when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Ends the process with the given status; runs inside a signal handler,
    // so it must be async-signal-safe. Tests pass one that only records.
    using ImmediateExit = void (*)(int status);

    explicit QuitSignals(ImmediateExit immediateExit = &QuitSignals::exitNow, QObject *parent = nullptr);
    ~QuitSignals() override;

    static QList<int> handledSignals() { return {SIGTERM, SIGINT, SIGHUP}; }
    // False when the pipe or a handler could not be set up.
    bool isInstalled() const { return m_installed; }

    // _exit(status): no destructors, no buffered output, no further handlers.
    static void exitNow(int status);

signals:
    // The first signal arrived; `signalNumber` says which.
    void quitRequested(int signalNumber);

private:
    static void handle(int signalNumber);
    void drain();

    bool m_installed = false;
    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QList<std::pair<int, struct sigaction>> m_previous;
};
