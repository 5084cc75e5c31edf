#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps the application to one running instance per user: the first launch
// listens on a local socket; a later launch connects, hands over the links it
// was started with (one per line, UTF-8) and exits, and the running instance
// acts on them. The socket is the user's own: it lives in the user's runtime
// folder when there is one, is created with access for the owner only, and a
// connection from a process of another user is dropped unread.
class ApplicationLinkServer : public QObject
{
    Q_OBJECT
public:
    // Longest hand-over accepted from one connection.
    static constexpr qsizetype kMaximumMessageBytes = 64 * 1024;

    explicit ApplicationLinkServer(QString socketName = defaultSocketName(), QObject *parent = nullptr);
    ~ApplicationLinkServer() override;

    // "$XDG_RUNTIME_DIR/quorvex-mail.socket", else a name with the user id.
    static QString defaultSocketName();

    // Whether an instance is listening on the socket now.
    static bool isRunning(const QString &socketName, int timeoutMs = 1000);
    // Hands `links` to the running instance; true when all were written.
    // Blocks for at most about `timeoutMs`: called before any window exists.
    static bool sendToRunning(const QString &socketName, const QStringList &links, int timeoutMs = 2000);

    // Becomes the running instance. False when another instance already
    // listens (or the socket cannot be made); a stale socket file left by an
    // instance that crashed is replaced.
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
    // One link handed over by another launch, exactly as it was given.
    void linkReceived(const QString &link);

private:
    void accept();
    void read(QLocalSocket *socket);
    static bool isSameUser(QLocalSocket *socket);

    QString m_socketName;
    QLocalServer *m_server = nullptr;
};
