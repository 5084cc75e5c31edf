#pragma once

class QObject;
class QThread;

// The one thread on which every network transport's QNetworkAccessManager
// lives and its replies are driven; callers hand requests to it and wait on
// their own worker thread. Started on first use, stopped at process exit.
namespace HttpNetworkThread {

QThread *thread();
// An object living on the network thread, to run calls there.
QObject *context();

} // namespace HttpNetworkThread
