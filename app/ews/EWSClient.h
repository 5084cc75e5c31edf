#pragma once

#include "accounts/MailFolderRef.h"
#include "accounts/UnavailableMailOperations.h"
#include "ews/ServerCertificatePins.h"

#include <QUrl>

#include <atomic>
#include <memory>

class HttpTransport;

// The Exchange Web Services client of one configuration. Each client owns its
// own network transport, whose kept-alive connections carry its requests (30 s
// at most without a byte, 180 s in all, no cookies, no stored credentials), and
// is dropped, after invalidate(), when a setting changes.
//
// The operations block on the network: call them on a worker thread.
class EWSClient : public UnavailableMailOperations
{
public:
    struct Configuration
    {
        QUrl endpoint;
        QString username;
        QString password;
        QString exchangeVersion;
        QString authMode;
        bool acceptSelfSignedCertificates = false;
        // The namespace under which a self-signed server's confirmed
        // certificate is pinned (the account id in lower case).
        QString certificatePinNamespace;

        bool operator==(const Configuration &other) const = default;
    };

    // Performs no request. `pins` holds the confirmed certificates of
    // self-signed servers; `http` defaults to the network.
    explicit EWSClient(Configuration config, std::shared_ptr<ServerCertificatePins> pins = nullptr,
                       std::shared_ptr<HttpTransport> http = nullptr);
    ~EWSClient() override;

    const Configuration &configuration() const { return m_config; }

    // One GetFolder request (default shape) for `ref`. Throws EWSError,
    // ServerCertificateError or CancellationError.
    virtual EWSFolderInfo fetchFolderInfo(const MailFolderRef &ref);

    EWSFolderInfo fetchInboxInfo() override;
    EWSFolderInfo fetchFolderInfo(const QString &folderId) override;
    // Running requests finish; later calls fail with a cancellation error.
    void invalidate() override;
    bool isInvalidated() const { return m_invalidated.load(); }

private:
    QByteArray post(const QByteArray &soapBody);

    Configuration m_config;
    std::shared_ptr<ServerCertificatePins> m_pins;
    std::shared_ptr<HttpTransport> m_http;
    std::atomic<bool> m_invalidated{false};
};
