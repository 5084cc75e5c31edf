#pragma once

#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>
#include <stdexcept>

// The certificates of self-signed Exchange servers that the user confirmed,
// by SHA-256 fingerprint, per namespace (an account) and server ("host:port").
// A client offers its credentials to such a server only when the certificate
// it presents is the confirmed one. Thread-safe: clients read on workers.
class ServerCertificatePins
{
public:
    // Kept in `defaults` under storageKey.
    explicit ServerCertificatePins(UserDefaults defaults);

    static const QString storageKey; // "ews.confirmedServerCertificates.v1"

    std::optional<QByteArray> fingerprint(const QString &pinNamespace, const QString &server) const;
    // `fingerprint`: lower-case hex of the SHA-256 digest (64 characters);
    // anything else is refused (false).
    bool pin(const QString &pinNamespace, const QString &server, const QByteArray &fingerprint);
    void remove(const QString &pinNamespace, const QString &server);

    // "host:port" of an https URL (port 443 when none is given).
    static QString serverKey(const QUrl &url);

private:
    mutable std::mutex m_mutex;
    UserDefaults m_defaults;
};

// The server presented a certificate the system does not trust and that was
// not confirmed (or differs from the confirmed one). Nothing was sent to it.
// The description shows the fingerprint so that the user can compare it with
// the one the server's administrator gives.
class ServerCertificateError : public std::runtime_error
{
public:
    ServerCertificateError(QString server, QByteArray fingerprint, bool differsFromConfirmed);

    const QString &server() const { return m_server; }
    // Lower-case hex.
    const QByteArray &fingerprint() const { return m_fingerprint; }
    bool differsFromConfirmed() const { return m_differs; }
    QString errorDescription() const;
    // "AB:CD:…" as shown to the user.
    static QString displayFingerprint(const QByteArray &hex);

private:
    static QString describe(const QString &server, const QByteArray &fingerprint, bool differs);

    QString m_server;
    QByteArray m_fingerprint;
    bool m_differs;
};
