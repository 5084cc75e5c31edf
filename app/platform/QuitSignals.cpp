#include "platform/QuitSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcQuitSignals, "quorvex.platform.signals")

// What the signal handler may touch: plain atomics, set before the handlers
// are installed and cleared after they are gone.
std::atomic<int> quitSignalWriteEnd{-1};
std::atomic<QuitSignals::ImmediateExit> quitSignalImmediateExit{nullptr};
std::atomic<int> quitSignalsReceived{0};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<QuitSignals::ImmediateExit>::is_always_lock_free);

} // namespace

QuitSignals::QuitSignals(ImmediateExit immediateExit, QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(quitSignalWriteEnd.load() < 0 && "one QuitSignals at a time");
    int ends[2] = {-1, -1};
    // Non-blocking, so that the handler never waits on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQuitSignals) << "cannot watch for quit signals:" << std::strerror(errno);
        return;
    }
    m_readEnd = ends[0];
    quitSignalsReceived.store(0);
    quitSignalImmediateExit.store(immediateExit);
    quitSignalWriteEnd.store(ends[1]);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action{};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the main thread resume.
    action.sa_flags = SA_RESTART;
    m_installed = true;
    for (int signalNumber : handledSignals()) {
        struct sigaction previous{};
        if (::sigaction(signalNumber, &action, &previous) != 0) {
            qCWarning(lcQuitSignals) << "cannot handle signal" << signalNumber << std::strerror(errno);
            m_installed = false;
            continue;
        }
        m_previous.append({signalNumber, previous});
    }
}

QuitSignals::~QuitSignals()
{
    for (const auto &[signalNumber, previous] : std::as_const(m_previous))
        ::sigaction(signalNumber, &previous, nullptr);
    const int writeEnd = quitSignalWriteEnd.exchange(-1);
    quitSignalImmediateExit.store(nullptr);
    delete m_notifier;
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (m_readEnd >= 0)
        ::close(m_readEnd);
}

void QuitSignals::exitNow(int status)
{
    ::_exit(status);
}

void QuitSignals::handle(int signalNumber)
{
    const int savedErrno = errno;
    if (quitSignalsReceived.fetch_add(1) > 0) {
        // The quit path is running already (or was refused): the sender
        // insists, so the process ends now, as the signal's default would.
        if (const ImmediateExit exit = quitSignalImmediateExit.load())
            exit(128 + signalNumber);
        errno = savedErrno;
        return;
    }
    const int writeEnd = quitSignalWriteEnd.load();
    if (writeEnd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    }
    errno = savedErrno;
}

void QuitSignals::drain()
{
    unsigned char numbers[16];
    ssize_t count = 0;
    // Only the first signal is written to the pipe; later ones end the
    // process in the handler.
    while ((count = ::read(m_readEnd, numbers, sizeof numbers)) > 0) {
        const int signalNumber = numbers[0];
        qCInfo(lcQuitSignals, "received signal %d (%s): quitting", signalNumber, sigabbrev_np(signalNumber));
        emit quitRequested(signalNumber);
    }
}
