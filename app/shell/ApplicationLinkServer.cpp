#include "shell/ApplicationLinkServer.h"

#include "platform/OwnerOnlyPaths.h"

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
    , m_linkDelivery(this, [this] {
        if (const std::optional<QString> link = std::exchange(m_latestLink, std::nullopt))
            emit linkReceived(*link);
    })
{
}

ApplicationLinkServer::~ApplicationLinkServer() = default;

QString ApplicationLinkServer::defaultSocketName()
{
    return socketNameFor(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::getuid());
}

QString ApplicationLinkServer::socketNameFor(const QString &runtimeFolder, const QString &temporaryFolder, uid_t user)
{
    if (!runtimeFolder.isEmpty()) {
        const std::optional<QString> problem = OwnerOnlyPaths::privateFolderProblem(runtimeFolder, user);
        if (!problem)
            return QDir(runtimeFolder).filePath(kSocketFileName);
        qCWarning(lcLinkServer).noquote() << "the runtime folder" << runtimeFolder << *problem << "- not using it";
    }
    // The temporary folder is shared by every local user: a fixed name there
    // could be taken first by another one, who would then receive every link
    // (and its invitation code). Only a folder this user made, alone, will do.
    const QString folder = QDir(temporaryFolder).filePath(QStringLiteral("quorvex-mail-%1").arg(user));
    if (const std::optional<QString> problem = OwnerOnlyPaths::ensurePrivateFolder(folder, user)) {
        qCWarning(lcLinkServer).noquote() << "the link folder" << folder << *problem << "- links are not handed over";
        return QString();
    }
    return QDir(folder).filePath(kSocketFileName);
}

bool ApplicationLinkServer::isRunning(const QString &socketName, int timeoutMs)
{
    if (socketName.isEmpty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(socketName);
    const bool running = probe.waitForConnected(timeoutMs);
    probe.abort();
    return running;
}

bool ApplicationLinkServer::sendToRunning(const QString &socketName, const QStringList &links, int timeoutMs,
                                          std::optional<uid_t> listenerUser)
{
    if (socketName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The listener's user as the system saw it listen: a process of another
    // user that got hold of the name never receives a link.
    const std::optional<uid_t> peer = peerUser(socket);
    if (!peer || *peer != listenerUser.value_or(::getuid())) {
        qCWarning(lcLinkServer) << "the program listening on" << socketName << "is not this user's; links kept back";
        socket.abort();
        return false;
    }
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
    if (m_socketName.isEmpty() || isRunning(m_socketName, 1000))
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

std::optional<uid_t> ApplicationLinkServer::peerUser(const QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

void ApplicationLinkServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (peerUser(*socket) != ::getuid()) {
            qCWarning(lcLinkServer) << "dropped a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        emit activationRequested();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            read(socket);
            finish(socket);
            socket->deleteLater();
        });
        read(socket);
    }
}

void ApplicationLinkServer::read(QLocalSocket *socket)
{
    // Each complete line is one link; a line still arriving waits. A
    // connection that sends more than a hand-over can hold is cut off and
    // none of its links count.
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kMaximumMessageBytes + 1);
        const qint64 received = socket->property("receivedBytes").toLongLong() + line.size();
        socket->setProperty("receivedBytes", received);
        if (received > kMaximumMessageBytes) {
            socket->setProperty("refused", true);
            socket->abort();
            return;
        }
        line.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString link = utf8.decode(line);
        if (utf8.hasError() || link.isEmpty())
            continue;
        // Only the last link of a hand-over is acted on.
        socket->setProperty("latestLink", link);
    }
    if (socket->bytesAvailable() > kMaximumMessageBytes) {
        socket->setProperty("refused", true);
        socket->abort();
    }
}

void ApplicationLinkServer::finish(QLocalSocket *socket)
{
    if (socket->property("refused").toBool() || socket->property("delivered").toBool())
        return;
    socket->setProperty("delivered", true);
    const QVariant link = socket->property("latestLink");
    if (!link.isValid())
        return;
    m_latestLink = link.toString();
    m_linkDelivery.schedule();
}
