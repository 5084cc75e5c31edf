#pragma once

#include <QHash>
#include <QObject>

#include <memory>

class HttpExchangeChannel;
class QNetworkAccessManager;
struct HttpRequest;

// The network side of one transport, living on the network thread: a
// long-lived QNetworkAccessManager whose kept-alive connections carry all of
// the transport's requests, and the certificates it accepted on them.
class HttpSession final : public QObject
{
public:
    HttpSession();
    ~HttpSession() override;

    // Runs on the network thread.
    void start(const HttpRequest &request, const std::shared_ptr<HttpExchangeChannel> &channel);
    void rememberAcceptedCertificate(const QString &server, const QByteArray &fingerprint);

    // "https://host:port" of a URL, the key of its connections.
    static QString serverKey(const QUrl &url);

private:
    QNetworkAccessManager &manager();
    void dropConnectionsTrustedWithout(const HttpRequest &request);

    QNetworkAccessManager *m_manager = nullptr;
    // Untrusted certificates accepted on connections that may still be open.
    QHash<QString, QByteArray> m_acceptedCertificates;
};
