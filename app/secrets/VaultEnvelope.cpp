#include "secrets/VaultEnvelope.h"

#include "secrets/DiskSecretVaultError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

#include <cmath>

namespace {

const QString kEntries = QStringLiteral("entries");
const QString kVaultID = QStringLiteral("vaultID");
const QString kVersion = QStringLiteral("version");
const QString kAccount = QStringLiteral("account");
const QString kData = QStringLiteral("data");
const QString kNamespace = QStringLiteral("namespace");

QString requireString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw DiskSecretVaultError::corrupt();
    return value.toString();
}

qint64 requireInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        throw DiskSecretVaultError::corrupt();
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        throw DiskSecretVaultError::corrupt();
    return static_cast<qint64>(number);
}

// Standard alphabet with padding and no line breaks (RFC 4648 §4).
QByteArray decodeBase64(const QString &text)
{
    if (text.size() % 4 != 0)
        throw DiskSecretVaultError::corrupt();
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding
                                                                       | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw DiskSecretVaultError::corrupt();
    return *decoded;
}

VaultEntry decodeEntry(const QJsonValue &value)
{
    if (!value.isObject())
        throw DiskSecretVaultError::corrupt();
    const QJsonObject object = value.toObject();
    const QString account = requireString(object, kAccount);
    const QByteArray data = decodeBase64(requireString(object, kData));
    const auto ns = fromRaw<SecretNamespace>(requireString(object, kNamespace));
    if (!ns)
        throw DiskSecretVaultError::corrupt();
    return VaultEntry{SecretItemID{*ns, account}, data};
}

} // namespace

VaultEnvelope VaultEnvelope::decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    if (utf8.hasError())
        throw DiskSecretVaultError::corrupt();

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw DiskSecretVaultError::corrupt();
    const QJsonObject root = document.object();

    VaultEnvelope envelope;
    const QJsonValue entries = root.value(kEntries);
    if (!entries.isArray())
        throw DiskSecretVaultError::corrupt();
    for (const QJsonValue &entry : entries.toArray())
        envelope.entries.append(decodeEntry(entry));
    envelope.vaultID = requireString(root, kVaultID);
    if (!isUUIDText(envelope.vaultID))
        throw DiskSecretVaultError::corrupt();
    envelope.version = requireInteger(root, kVersion);
    return envelope;
}

QByteArray VaultEnvelope::encode(const QString &vaultID, const SecretSnapshot &snapshot)
{
    // QJsonDocument writes object keys sorted, which is the file's key order.
    QJsonArray entries;
    for (const auto &[id, data] : snapshot.items) {
        entries.append(QJsonObject{{kAccount, id.account},
                                   {kData, QString::fromLatin1(data.toBase64())},
                                   {kNamespace, toRaw(id.secretNamespace)}});
    }
    const QJsonObject root{{kEntries, entries}, {kVaultID, vaultID}, {kVersion, currentVersion}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QString VaultEnvelope::newVaultID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool VaultEnvelope::isUUIDText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(text).hasMatch();
}
