#pragma once

#include <QCoreApplication>
#include <QThread>

// Operations that block on the network (or on another thread's network work)
// must never run on the application object's thread: the window would freeze
// until they return. Debug builds stop at the first such call.
inline void assertNotOnApplicationThread([[maybe_unused]] const char *component, [[maybe_unused]] const char *reason)
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread(),
               component, reason);
}
