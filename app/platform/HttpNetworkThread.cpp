#include "platform/HttpNetworkThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>

namespace {

void stopNetworkThread();

struct NetworkThreadHolder
{
    NetworkThreadHolder()
    {
        thread.setObjectName(QStringLiteral("quorvex network"));
        owner.moveToThread(&thread);
        thread.start();
        qAddPostRoutine(stopNetworkThread);
    }

    ~NetworkThreadHolder() { stopNetworkThread(); }

    QThread thread;
    // Parent of the adopted objects; lives on the thread.
    QObject owner;
    std::atomic<bool> stopped{false};
};

NetworkThreadHolder &networkThreadHolder()
{
    static NetworkThreadHolder holder;
    return holder;
}

void stopNetworkThread()
{
    NetworkThreadHolder &holder = networkThreadHolder();
    if (holder.stopped.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &holder.owner,
        [&holder] {
            const QObjectList owned = holder.owner.children();
            qDeleteAll(owned);
        },
        Qt::BlockingQueuedConnection);
    holder.thread.quit();
    holder.thread.wait();
}

} // namespace

QThread *HttpNetworkThread::thread()
{
    return &networkThreadHolder().thread;
}

void HttpNetworkThread::adopt(QObject *object)
{
    post([object] { object->setParent(&networkThreadHolder().owner); });
}

bool HttpNetworkThread::post(std::function<void()> call)
{
    NetworkThreadHolder &holder = networkThreadHolder();
    if (holder.stopped.load())
        return false;
    QMetaObject::invokeMethod(&holder.owner, std::move(call));
    return true;
}
