#include "accounts/MailAccountProfile.h"

#include "domain/JsonDecoding.h"
#include "domain/UuidText.h"

namespace {

const QString kID = QStringLiteral("id");
const QString kUsername = QStringLiteral("username");
const QString kServerURL = QStringLiteral("serverURL");
const QString kExchangeVersion = QStringLiteral("exchangeVersion");
const QString kAuthMode = QStringLiteral("authMode");
const QString kAcceptSelfSigned = QStringLiteral("acceptSelfSignedCertificates");
const QString kStorageLayout = QStringLiteral("storageLayout");
const QString kKind = QStringLiteral("kind");
const QString kMailAccountProfileTransport = QStringLiteral("transport");
const QString kMailAccountProfileGraphClientID = QStringLiteral("graphClientID");

// Hashes presence first, so an absent value never collides with a present one.
template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    if (!value)
        return qHash(false, seed);
    return qHash(*value, qHash(true, seed));
}

} // namespace

MailTransportKind MailAccountProfile::transportKind() const
{
    return transport.value_or(MailTransportKind::ews);
}

bool MailAccountProfile::isDemoAccount() const
{
    return kind.has_value() || storageLayout == MailAccountStorageLayout::demo;
}

QString MailAccountProfile::keychainAccount() const
{
    return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(id);
}

QJsonObject MailAccountProfile::toJson() const
{
    QJsonObject object{
        {kID, UuidText::write(id)},
        {kUsername, username},
        {kServerURL, serverURL},
        {kExchangeVersion, exchangeVersion},
        {kAuthMode, authMode},
        {kAcceptSelfSigned, acceptSelfSignedCertificates},
        {kStorageLayout, toRaw(storageLayout)},
    };
    if (kind)
        object.insert(kKind, toRaw(*kind));
    if (transport)
        object.insert(kMailAccountProfileTransport, toRaw(*transport));
    if (graphClientID)
        object.insert(kMailAccountProfileGraphClientID, *graphClientID);
    return object;
}

MailAccountProfile MailAccountProfile::fromJson(const QJsonObject &object)
{
    MailAccountProfile profile;
    const QString idText = Json::requireString(object, kID);
    const std::optional<QUuid> id = UuidText::read(idText);
    if (!id)
        throw DecodingError(kID, QStringLiteral("not a UUID"));
    profile.id = *id;
    profile.username = Json::requireString(object, kUsername);
    profile.serverURL = Json::requireString(object, kServerURL);
    profile.exchangeVersion = Json::requireString(object, kExchangeVersion);
    profile.authMode = Json::requireString(object, kAuthMode);
    profile.acceptSelfSignedCertificates = Json::requireBool(object, kAcceptSelfSigned);
    profile.storageLayout = Json::requireEnum<MailAccountStorageLayout>(
        object, kStorageLayout, [](const QString &raw) { return fromRaw<MailAccountStorageLayout>(raw); });
    profile.kind = Json::optionalEnum<MailAccountKind>(
        object, kKind, [](const QString &raw) { return fromRaw<MailAccountKind>(raw); });
    profile.transport = Json::optionalEnum<MailTransportKind>(
        object, kMailAccountProfileTransport, [](const QString &raw) { return fromRaw<MailTransportKind>(raw); });
    profile.graphClientID = Json::optionalString(object, kMailAccountProfileGraphClientID);
    return profile;
}

size_t qHash(const MailAccountProfile &profile, size_t seed) noexcept
{
    seed = qHash(profile.id, seed);
    seed = qHash(profile.username, seed);
    seed = qHash(profile.serverURL, seed);
    seed = qHash(profile.exchangeVersion, seed);
    seed = qHash(profile.authMode, seed);
    seed = qHash(profile.acceptSelfSignedCertificates, seed);
    seed = qHash(profile.storageLayout, seed);
    seed = hashOptional(profile.kind, seed);
    seed = hashOptional(profile.transport, seed);
    return hashOptional(profile.graphClientID, seed);
}

namespace MailAccountNames {

QString lowerCaseID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

QString normalizedUsername(const QString &username)
{
    return username.trimmed().toLower();
}

} // namespace MailAccountNames
