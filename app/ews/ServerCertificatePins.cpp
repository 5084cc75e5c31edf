#include "ews/ServerCertificatePins.h"

#include "domain/Localized.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

const QString ServerCertificatePins::storageKey = QStringLiteral("ews.confirmedServerCertificates.v1");

ServerCertificatePins::ServerCertificatePins(UserDefaults defaults)
    : m_defaults(std::move(defaults))
{
}

std::optional<QByteArray> ServerCertificatePins::fingerprint(const QString &pinNamespace, const QString &server) const
{
    std::lock_guard lock(m_mutex);
    const QJsonObject all = m_defaults.object(storageKey).value_or(QJsonObject());
    const QJsonValue value = all.value(pinNamespace).toObject().value(server);
    if (!value.isString())
        return std::nullopt;
    return value.toString().toLatin1();
}

bool ServerCertificatePins::pin(const QString &pinNamespace, const QString &server, const QByteArray &fingerprint)
{
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (pinNamespace.isEmpty() || server.isEmpty() || !sha256Hex.match(QString::fromLatin1(fingerprint)).hasMatch())
        return false;
    std::lock_guard lock(m_mutex);
    QJsonObject all = m_defaults.object(storageKey).value_or(QJsonObject());
    QJsonObject pins = all.value(pinNamespace).toObject();
    pins.insert(server, QString::fromLatin1(fingerprint));
    all.insert(pinNamespace, pins);
    m_defaults.set(storageKey, all);
    return true;
}

void ServerCertificatePins::remove(const QString &pinNamespace, const QString &server)
{
    std::lock_guard lock(m_mutex);
    QJsonObject all = m_defaults.object(storageKey).value_or(QJsonObject());
    QJsonObject pins = all.value(pinNamespace).toObject();
    pins.remove(server);
    if (pins.isEmpty())
        all.remove(pinNamespace);
    else
        all.insert(pinNamespace, pins);
    m_defaults.set(storageKey, all);
}

QString ServerCertificatePins::serverKey(const QUrl &url)
{
    return url.host().toLower() + u':' + QString::number(url.port(443));
}

ServerCertificateError::ServerCertificateError(QString server, QByteArray fingerprint, bool differsFromConfirmed)
    : std::runtime_error(describe(server, fingerprint, differsFromConfirmed).toStdString())
    , m_server(std::move(server))
    , m_fingerprint(std::move(fingerprint))
    , m_differs(differsFromConfirmed)
{
}

QString ServerCertificateError::displayFingerprint(const QByteArray &hex)
{
    QStringList pairs;
    for (qsizetype index = 0; index + 1 < hex.size(); index += 2)
        pairs.append(QString::fromLatin1(hex.mid(index, 2)).toUpper());
    return pairs.join(u':');
}

QString ServerCertificateError::errorDescription() const
{
    return describe(m_server, m_fingerprint, m_differs);
}

QString ServerCertificateError::describe(const QString &server, const QByteArray &fingerprint, bool differs)
{
    if (fingerprint.isEmpty())
        return localizedFormat(QStringLiteral("The certificate of %@ is not trusted, and it could not be read. Nothing "
                                              "was sent to the server."),
                               {server});
    if (differs)
        return localizedFormat(QStringLiteral("The certificate of %@ has changed since you confirmed it (SHA-256 "
                                              "fingerprint now %@). Nothing was sent to the server. Confirm the new "
                                              "fingerprint only if your administrator announced the change."),
                               {server, displayFingerprint(fingerprint)});
    return localizedFormat(QStringLiteral("The certificate of %@ is self-signed (SHA-256 fingerprint %@). Nothing was "
                                          "sent to the server. Compare the fingerprint with the one your "
                                          "administrator gave you, then confirm it to connect."),
                           {server, displayFingerprint(fingerprint)});
}
