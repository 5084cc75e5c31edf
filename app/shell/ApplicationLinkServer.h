#pragma once

#include "platform/CoalescedCall.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// Keeps the application to one running instance per user: the first launch
// listens on a local socket; a later launch connects, hands over the links it
// was started with (one per line, UTF-8) and exits, and the running instance
// acts on them. The socket is the user's own: it lives in a folder only the
// user can open, is created with access for the owner only, a connection
// from a process of another user is dropped unread, and a launch hands its
// links only to a listener of its own user.
//
// Acting on a link can rebuild much of the window, so links that arrive
// together count once: of one hand-over only the last link is acted on, once
// the hand-over is complete, and of hand-overs completed within one turn of
// the event loop only the last one's.
class ApplicationLinkServer : public QObject
{
    Q_OBJECT
public:
    // Longest hand-over accepted from one connection.
    static constexpr qsizetype kMaximumMessageBytes = 64 * 1024;

    explicit ApplicationLinkServer(QString socketName = defaultSocketName(), QObject *parent = nullptr);
    ~ApplicationLinkServer() override;

    static inline const QString kSocketFileName = QStringLiteral("quorvex-mail.socket");

    // The socket of this user: in $XDG_RUNTIME_DIR when that folder is the
    // user's alone, else in the folder "quorvex-mail-<uid>" of the temporary
    // folder, made for the user alone. Empty when neither is safe (another
    // user made the folder first, or opened it to others): the program then
    // runs without handing links over.
    static QString defaultSocketName();
    // The same choice for given folders and user.
    static QString socketNameFor(const QString &runtimeFolder, const QString &temporaryFolder, uid_t user);

    // Whether an instance is listening on the socket now.
    static bool isRunning(const QString &socketName, int timeoutMs = 1000);
    // Hands `links` to the running instance; true when all were written.
    // Nothing is written unless the listener runs as `listenerUser` (this
    // process's user when none). Blocks for at most about `timeoutMs`:
    // called before any window exists.
    static bool sendToRunning(const QString &socketName, const QStringList &links, int timeoutMs = 2000,
                              std::optional<uid_t> listenerUser = std::nullopt);

    // Becomes the running instance. False when another instance already
    // listens, there is no safe socket name or the socket cannot be made; a
    // stale socket file left by an instance that crashed is replaced.
    bool listen();
    bool isListening() const;
    QString socketName() const { return m_socketName; }
    // The full path of the socket file while listening.
    QString fullServerName() const;
    // The access options the server listens with.
    int socketOptions() const;

signals:
    // Another launch connected: the window comes forward.
    void activationRequested();
    // The link to act on, exactly as another launch gave it.
    void linkReceived(const QString &link);

private:
    void accept();
    void read(QLocalSocket *socket);
    void finish(QLocalSocket *socket);
    static std::optional<uid_t> peerUser(const QLocalSocket &socket);

    QString m_socketName;
    QLocalServer *m_server = nullptr;
    std::optional<QString> m_latestLink;
    CoalescedCall m_linkDelivery;
};
