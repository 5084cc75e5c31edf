#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <deque>

namespace {

// What a connection writes next: `bytes` after `delay`, then maybe closes.
struct LoopbackWrite
{
    std::chrono::milliseconds delay{0};
    QByteArray bytes;
    bool closeAfter = false;
};

QByteArray loopbackReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    default:
        return "Status";
    }
}

// A minimal NTLM challenge (type 2): enough for a client to compute its
// authenticate message; the server never checks that message's proof.
QByteArray loopbackNtlmChallenge()
{
    const QByteArray targetName = QByteArray("T\0E\0S\0T\0", 8);
    QByteArray targetInfo;
    targetInfo.append("\x02\x00", 2); // MsvAvNbDomainName
    targetInfo.append(char(targetName.size()));
    targetInfo.append('\0');
    targetInfo.append(targetName);
    targetInfo.append(QByteArray(4, '\0')); // MsvAvEOL

    auto le16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray &out, quint32 v) {
        le16(out, quint16(v & 0xffff));
        le16(out, quint16(v >> 16));
    };
    const quint32 headerSize = 48;
    QByteArray message("NTLMSSP\0", 8);
    le32(message, 2);
    le16(message, quint16(targetName.size()));
    le16(message, quint16(targetName.size()));
    le32(message, headerSize);
    // Unicode, request target, NTLM, target type domain, target info.
    le32(message, 0x00000001 | 0x00000004 | 0x00000200 | 0x00010000 | 0x00800000);
    message.append("\x01\x23\x45\x67\x89\xab\xcd\xef", 8); // server challenge
    message.append(QByteArray(8, '\0'));                   // context
    le16(message, quint16(targetInfo.size()));
    le16(message, quint16(targetInfo.size()));
    le32(message, headerSize + quint32(targetName.size()));
    message.append(targetName);
    message.append(targetInfo);
    return message;
}

// The NTLM message type (1, 2 or 3) in an "Authorization: NTLM <base64>"
// value, 0 for anything else.
int loopbackNtlmMessageType(const QByteArray &authorization)
{
    if (!authorization.startsWith("NTLM "))
        return 0;
    const QByteArray message = QByteArray::fromBase64(authorization.mid(5).trimmed());
    if (message.size() < 12 || !message.startsWith(QByteArray("NTLMSSP\0", 8)))
        return 0;
    return static_cast<unsigned char>(message.at(8));
}

} // namespace

// ---- RecordedRequest ------------------------------------------------------

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QByteArray();
}

QByteArray RecordedRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray RecordedRequest::soapAction() const
{
    QByteArray action = header("SOAPAction").trimmed();
    if (!action.isEmpty()) {
        action.replace('"', QByteArray());
        return action.mid(action.lastIndexOf('/') + 1);
    }
    const qsizetype bodyStart = body.indexOf("Body>");
    if (bodyStart < 0)
        return QByteArray();
    const qsizetype open = body.indexOf('<', bodyStart);
    if (open < 0)
        return QByteArray();
    qsizetype end = open + 1;
    while (end < body.size() && body.at(end) != ' ' && body.at(end) != '>' && body.at(end) != '/')
        ++end;
    const QByteArray name = body.mid(open + 1, end - open - 1);
    return name.mid(name.indexOf(':') + 1);
}

// ---- ScriptedReply --------------------------------------------------------

ScriptedReply ScriptedReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    reply.segments.append(Segment{{}, body});
    return reply;
}

ScriptedReply ScriptedReply::chunks(const QList<QByteArray> &chunks, std::chrono::milliseconds gap)
{
    ScriptedReply reply;
    reply.chunked = true;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    for (qsizetype i = 0; i < chunks.size(); ++i)
        reply.segments.append(Segment{i == 0 ? std::chrono::milliseconds{} : gap, chunks.at(i)});
    return reply;
}

ScriptedReply ScriptedReply::events(const QList<QByteArray> &events, std::chrono::milliseconds gap)
{
    ScriptedReply reply = chunks(events, gap);
    reply.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    return reply;
}

ScriptedReply ScriptedReply::file(const RecordedRequest &request, const QByteArray &content, const QByteArray &etag)
{
    const QByteArray range = request.header("Range");
    const QByteArray ifRange = request.header("If-Range");
    if (range.startsWith("bytes=") && range.endsWith('-') && (ifRange.isEmpty() || ifRange == etag)) {
        bool ok = false;
        const qsizetype from = range.mid(6, range.size() - 7).toLongLong(&ok);
        if (ok && from < content.size()) {
            ScriptedReply partial = text(206, content.mid(from), "application/octet-stream");
            partial.withHeader("ETag", etag);
            partial.withHeader("Content-Range", "bytes " + QByteArray::number(from) + '-'
                                                    + QByteArray::number(content.size() - 1) + '/'
                                                    + QByteArray::number(content.size()));
            return partial;
        }
    }
    ScriptedReply whole = text(200, content, "application/octet-stream");
    whole.withHeader("ETag", etag);
    whole.withHeader("Accept-Ranges", "bytes");
    return whole;
}

ScriptedReply ScriptedReply::noAnswer()
{
    ScriptedReply reply;
    reply.closeWithoutAnswer = true;
    return reply;
}

ScriptedReply ScriptedReply::silence()
{
    ScriptedReply reply;
    reply.silent = true;
    return reply;
}

ScriptedReply &ScriptedReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

qsizetype ScriptedReply::bodySize() const
{
    qsizetype size = 0;
    for (const Segment &segment : segments)
        size += segment.bytes.size();
    return size;
}

// ---- ReplyScript ----------------------------------------------------------

ReplyScript &ReplyScript::onPath(const QByteArray &path, ScriptedReply reply, int call)
{
    m_rules.append(Rule{path, {}, call, std::move(reply)});
    return *this;
}

ReplyScript &ReplyScript::onSoapAction(const QByteArray &action, ScriptedReply reply, int call)
{
    m_rules.append(Rule{{}, action, call, std::move(reply)});
    return *this;
}

ReplyScript &ReplyScript::otherwise(ScriptedReply reply)
{
    m_otherwise = std::move(reply);
    return *this;
}

ScriptedReply ReplyScript::operator()(const RecordedRequest &request)
{
    const QByteArray pathKey = "path:" + request.path();
    const QByteArray actionKey = "action:" + request.soapAction();
    const int pathCall = ++m_calls[pathKey];
    const int actionCall = ++m_calls[actionKey];
    for (const Rule &rule : m_rules) {
        if (!rule.path.isEmpty() && rule.path == request.path() && (rule.call == 0 || rule.call == pathCall))
            return rule.reply;
        if (!rule.action.isEmpty() && rule.action == request.soapAction()
            && (rule.call == 0 || rule.call == actionCall))
            return rule.reply;
    }
    return m_otherwise;
}

// ---- The server thread ----------------------------------------------------

class LoopbackHttpServer::Worker : public QTcpServer
{
public:
    // State shared with the test's thread.
    mutable std::mutex mutex;
    std::mutex scriptMutex;
    ReplyScriptFunction script = [](const RecordedRequest &) { return ScriptedReply::text(404, "not scripted"); };
    std::optional<TestCertificate> certificate;
    Authentication authentication = Authentication::none;
    QByteArray basicCredentials;
    QList<RecordedRequest> recorded;
    int connections = 0;
    int handshakes = 0;
    int negotiations = 0;

    void dropAll()
    {
        for (const QPointer<QTcpSocket> &socket : m_sockets) {
            if (socket)
                socket->abort();
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        std::optional<TestCertificate> tls;
        int id = 0;
        {
            std::lock_guard lock(mutex);
            tls = certificate;
            id = ++connections;
        }
        QTcpSocket *socket = nullptr;
        if (tls) {
            auto *secure = new QSslSocket;
            secure->setLocalCertificate(tls->certificate);
            secure->setPrivateKey(tls->key);
            secure->setPeerVerifyMode(QSslSocket::VerifyNone);
            QObject::connect(secure, &QSslSocket::encrypted, this, [this] {
                std::lock_guard lock(mutex);
                ++handshakes;
            });
            socket = secure;
        } else {
            socket = new QTcpSocket;
        }
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Without it a head and body written apart wait for the client's
        // delayed acknowledgement: tens of milliseconds per answer.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *connection = new Connection(this, socket, id);
        socket->setParent(connection);
        m_sockets.append(QPointer<QTcpSocket>(socket));
        if (tls)
            static_cast<QSslSocket *>(socket)->startServerEncryption();
    }

private:
    class Connection : public QObject
    {
    public:
        Connection(Worker *server, QTcpSocket *socket, int id)
            : QObject(server)
            , socket(socket)
            , m_server(server)
            , m_id(id)
        {
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { readRequests(); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        }

        QTcpSocket *socket;

    private:
        void readRequests()
        {
            m_buffer += socket->readAll();
            while (!m_busy) {
                std::optional<RecordedRequest> request = takeRequest();
                if (!request)
                    return;
                answer(*request);
            }
        }

        std::optional<RecordedRequest> takeRequest()
        {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return std::nullopt;
            const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
            RecordedRequest request;
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            if (requestLine.size() < 2)
                return std::nullopt;
            request.method = requestLine.at(0);
            request.target = requestLine.at(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.append(qMakePair(lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()));
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (m_buffer.size() < headEnd + 4 + length)
                return std::nullopt;
            request.body = m_buffer.mid(headEnd + 4, length);
            m_buffer.remove(0, headEnd + 4 + length);
            request.connection = m_id;
            return request;
        }

        void answer(RecordedRequest request)
        {
            std::optional<ScriptedReply> challenge;
            {
                std::lock_guard lock(m_server->mutex);
                request.call = static_cast<int>(m_server->recorded.size()) + 1;
                m_server->recorded.append(request);
                challenge = challengeFor(request);
            }
            if (challenge) {
                play(*challenge);
                return;
            }
            // The script keeps its own counts: it runs in place, not as a copy,
            // and outside the recording lock.
            std::optional<ScriptedReply> reply;
            {
                std::lock_guard lock(m_server->scriptMutex);
                reply = m_server->script(request);
            }
            play(*reply);
        }

        // The answer of the authentication step, if this request is still in
        // one. Called under the server's lock.
        std::optional<ScriptedReply> challengeFor(const RecordedRequest &request)
        {
            const QByteArray authorization = request.header("Authorization");
            switch (m_server->authentication) {
            case Authentication::none:
                return std::nullopt;
            case Authentication::basic:
                if (authorization == "Basic " + m_server->basicCredentials.toBase64())
                    return std::nullopt;
                return ScriptedReply::text(401, "sign in").withHeader("WWW-Authenticate",
                                                                      "Basic realm=\"loopback\"");
            case Authentication::ntlm:
                switch (loopbackNtlmMessageType(authorization)) {
                case 1:
                    ++m_server->negotiations;
                    return ScriptedReply::text(401, QByteArray())
                        .withHeader("WWW-Authenticate", "NTLM " + loopbackNtlmChallenge().toBase64());
                case 3:
                    m_authenticated = true;
                    return std::nullopt;
                default:
                    if (m_authenticated)
                        return std::nullopt;
                    return ScriptedReply::text(401, "sign in").withHeader("WWW-Authenticate", "NTLM");
                }
            }
            return std::nullopt;
        }

        void play(const ScriptedReply &reply)
        {
            if (reply.silent) {
                m_busy = true;
                return;
            }
            if (reply.closeWithoutAnswer) {
                m_writes.push_back(LoopbackWrite{reply.delay, {}, true});
            } else {
                QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                                  + loopbackReasonPhrase(reply.status) + "\r\n";
                for (const auto &header : reply.headers)
                    head += header.first + ": " + header.second + "\r\n";
                if (reply.chunked)
                    head += "Transfer-Encoding: chunked\r\n";
                else
                    head += "Content-Length: " + QByteArray::number(reply.bodySize()) + "\r\n";
                if (reply.closeAfter)
                    head += "Connection: close\r\n";
                head += "\r\n";
                m_writes.push_back(LoopbackWrite{reply.delay, head, false});

                qsizetype budget = reply.cutAfterBodyBytes.value_or(reply.bodySize());
                for (const ScriptedReply::Segment &segment : reply.segments) {
                    const QByteArray bytes = segment.bytes.left(budget);
                    budget -= bytes.size();
                    if (bytes.isEmpty() && reply.cutAfterBodyBytes)
                        break;
                    const QByteArray framed = reply.chunked
                                                  ? QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n"
                                                  : bytes;
                    m_writes.push_back(LoopbackWrite{segment.delay, framed, false});
                }
                if (reply.cutAfterBodyBytes)
                    m_writes.push_back(LoopbackWrite{{}, {}, true});
                else if (reply.chunked)
                    m_writes.push_back(LoopbackWrite{{}, "0\r\n\r\n", reply.closeAfter});
                else if (reply.closeAfter)
                    m_writes.push_back(LoopbackWrite{{}, {}, true});
            }
            m_busy = true;
            writeNext();
        }

        void writeNext()
        {
            while (!m_writes.empty()) {
                LoopbackWrite &next = m_writes.front();
                if (next.delay.count() > 0) {
                    const auto delay = next.delay;
                    next.delay = {};
                    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] { writeNext(); });
                    return;
                }
                LoopbackWrite write = std::move(next);
                m_writes.pop_front();
                // What follows at once goes out in the same segment.
                while (!write.closeAfter && !m_writes.empty() && m_writes.front().delay.count() == 0) {
                    write.bytes += m_writes.front().bytes;
                    write.closeAfter = m_writes.front().closeAfter;
                    m_writes.pop_front();
                }
                if (!write.bytes.isEmpty()) {
                    socket->write(write.bytes);
                    socket->flush();
                }
                if (write.closeAfter) {
                    m_writes.clear();
                    socket->disconnectFromHost();
                    return;
                }
            }
            m_busy = false;
            // A request may have arrived while the answer was running.
            if (!m_buffer.isEmpty())
                QTimer::singleShot(0, this, [this] { readRequests(); });
        }

        Worker *m_server;
        int m_id;
        QByteArray m_buffer;
        bool m_busy = false;
        bool m_authenticated = false;
        std::deque<LoopbackWrite> m_writes;
    };

    QList<QPointer<QTcpSocket>> m_sockets;
};

// ---- LoopbackHttpServer ---------------------------------------------------

LoopbackHttpServer::LoopbackHttpServer()
{
    start(std::nullopt);
}

LoopbackHttpServer::LoopbackHttpServer(const TestCertificate &certificate)
{
    start(certificate);
}

void LoopbackHttpServer::start(std::optional<TestCertificate> certificate)
{
    m_tls = certificate.has_value();
    m_worker = std::make_unique<Worker>();
    m_worker->certificate = std::move(certificate);
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("loopback HTTP server"));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(
        m_worker.get(), [this] { m_worker->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
    m_port = m_worker->serverPort();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Worker *worker = m_worker.release();
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QByteArray LoopbackHttpServer::url(const QByteArray &path) const
{
    return (m_tls ? "https" : "http") + QByteArray("://127.0.0.1:") + QByteArray::number(m_port) + path;
}

void LoopbackHttpServer::setScript(ReplyScriptFunction script)
{
    std::lock_guard lock(m_worker->scriptMutex);
    m_worker->script = std::move(script);
}

void LoopbackHttpServer::answerAlways(const ScriptedReply &reply)
{
    setScript([reply](const RecordedRequest &) { return reply; });
}

void LoopbackHttpServer::setCertificate(const TestCertificate &certificate)
{
    std::lock_guard lock(m_worker->mutex);
    m_worker->certificate = certificate;
}

void LoopbackHttpServer::requireAuthentication(Authentication scheme, const QByteArray &user,
                                               const QByteArray &password)
{
    std::lock_guard lock(m_worker->mutex);
    m_worker->authentication = scheme;
    m_worker->basicCredentials = user + ':' + password;
}

QList<RecordedRequest> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->recorded;
}

int LoopbackHttpServer::connectionCount() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->connections;
}

int LoopbackHttpServer::tlsHandshakeCount() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->handshakes;
}

int LoopbackHttpServer::ntlmNegotiations() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->negotiations;
}

void LoopbackHttpServer::dropConnections()
{
    Worker *worker = m_worker.get();
    QMetaObject::invokeMethod(worker, [worker] { worker->dropAll(); }, Qt::BlockingQueuedConnection);
}
