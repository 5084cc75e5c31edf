#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

// A self-signed certificate and its key, made on the spot for a loopback TLS
// server (an EC P-256 key, valid from an hour ago for a day, for 127.0.0.1).
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    // The certificate's SHA-256 fingerprint in lower-case hex, as
    // HttpRequest::acceptUntrustedCertificate is asked about it.
    QByteArray sha256Fingerprint() const;

    static TestCertificate generate();
};
