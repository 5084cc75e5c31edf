#include "shell/DesktopBrowser.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

namespace {

// A worker gives up waiting for a busy main thread after this long.
constexpr std::chrono::seconds kMainThreadAnswerLimit{5};

} // namespace

bool DesktopBrowser::open(const QUrl &url)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    if (QThread::currentThread() == application->thread())
        return QDesktopServices::openUrl(url);
    // QDesktopServices belongs to the main thread. Not a blocking queued call:
    // a worker must never hang when the event loop has already ended.
    auto opened = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = opened->get_future();
    QMetaObject::invokeMethod(
        application, [url, opened] { opened->set_value(QDesktopServices::openUrl(url)); }, Qt::QueuedConnection);
    if (answer.wait_for(kMainThreadAnswerLimit) != std::future_status::ready)
        return false;
    return answer.get();
}
