#include "platform/GuardedContinuation.h"

#include <QCoreApplication>

QObject *Continuation::host()
{
    QObject *application = QCoreApplication::instance();
    Q_ASSERT_X(application, "Continuation::host", "continuations need the application object");
    return application;
}
