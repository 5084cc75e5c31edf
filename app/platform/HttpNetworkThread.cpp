#include "platform/HttpNetworkThread.h"

#include <QObject>
#include <QThread>

namespace {

struct NetworkThreadHolder
{
    NetworkThreadHolder()
    {
        thread.setObjectName(QStringLiteral("quorvex network"));
        context.moveToThread(&thread);
        thread.start();
    }

    ~NetworkThreadHolder()
    {
        thread.quit();
        thread.wait();
    }

    QThread thread;
    QObject context;
};

NetworkThreadHolder &networkThreadHolder()
{
    static NetworkThreadHolder holder;
    return holder;
}

} // namespace

QThread *HttpNetworkThread::thread()
{
    return &networkThreadHolder().thread;
}

QObject *HttpNetworkThread::context()
{
    return &networkThreadHolder().context;
}
