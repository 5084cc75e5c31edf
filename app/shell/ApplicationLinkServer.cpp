#include "shell/ApplicationLinkServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcLinkServer, "quorvex.shell.instance")

} // namespace

ApplicationLinkServer::ApplicationLinkServer(QString socketName, QObject *parent)
    : QObject(parent)
    , m_socketName(std::move(socketName))
{
}

ApplicationLinkServer::~ApplicationLinkServer() = default;

QString ApplicationLinkServer::defaultSocketName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("quorvex-mail.socket"));
    return QStringLiteral("quorvex-mail-%1").arg(::getuid());
}

bool ApplicationLinkServer::isRunning(const QString &socketName, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(socketName);
    const bool running = probe.waitForConnected(timeoutMs);
    probe.abort();
    return running;
}

bool ApplicationLinkServer::sendToRunning(const QString &socketName, const QStringList &links, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString &link : links) {
        // A line break would split one link into two: such a link is no link.
        if (link.contains(u'\n') || link.contains(u'\r'))
            continue;
        message += link.toUtf8() + '\n';
    }
    if (message.size() > kMaximumMessageBytes)
        return false;
    if (!message.isEmpty()) {
        socket.write(message);
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool ApplicationLinkServer::listen()
{
    if (m_server && m_server->isListening())
        return true;
    if (isRunning(m_socketName, 1000))
        return false;
    // Nobody answers: a socket file left behind by a crashed instance.
    QLocalServer::removeServer(m_socketName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        qCWarning(lcLinkServer) << "cannot listen for other launches:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ApplicationLinkServer::accept);
    return true;
}

bool ApplicationLinkServer::isListening() const
{
    return m_server && m_server->isListening();
}

QString ApplicationLinkServer::fullServerName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

int ApplicationLinkServer::socketOptions() const
{
    return m_server ? int(m_server->socketOptions()) : 0;
}

bool ApplicationLinkServer::isSameUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

void ApplicationLinkServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isSameUser(socket)) {
            qCWarning(lcLinkServer) << "dropped a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        emit activationRequested();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            read(socket);
            socket->deleteLater();
        });
        read(socket);
    }
}

void ApplicationLinkServer::read(QLocalSocket *socket)
{
    // Each complete line is one link; a line still arriving waits. A
    // connection that sends more than a hand-over can hold is cut off.
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kMaximumMessageBytes + 1);
        const qint64 received = socket->property("receivedBytes").toLongLong() + line.size();
        socket->setProperty("receivedBytes", received);
        if (received > kMaximumMessageBytes) {
            socket->abort();
            return;
        }
        line.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString link = utf8.decode(line);
        if (utf8.hasError() || link.isEmpty())
            continue;
        emit linkReceived(link);
    }
    if (socket->bytesAvailable() > kMaximumMessageBytes)
        socket->abort();
}
