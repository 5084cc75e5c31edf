#pragma once

#include <functional>

class QObject;
class QThread;

// The one thread on which every network transport's QNetworkAccessManager
// lives and its replies are driven; callers hand requests to it and wait on
// their own worker thread. Started on first use; stopped when the
// application object goes (or at process exit without one), after deleting
// the sessions it still owns, so that no connection outlives Qt's globals.
namespace HttpNetworkThread {

QThread *thread();
// Makes `object` (already moved to the network thread) the thread's own, so
// that it is deleted at the stop unless deleted before.
void adopt(QObject *object);
// Runs `call` on the network thread; false once the thread has stopped.
bool post(std::function<void()> call);

} // namespace HttpNetworkThread
