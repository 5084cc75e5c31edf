#include "addons/AddonResourceSource.h"

#include "domain/JsonDecoding.h"

#include <QHashFunctions>
#include <QJsonDocument>

namespace {

const QString kLabKey = QStringLiteral("lab");
const QString kPrivateKey = QStringLiteral("privateAccount");
const QString kServerKey = QStringLiteral("serverURL");
const QString kWorkspaceKey = QStringLiteral("workspaceID");
const QString kAddonKey = QStringLiteral("addonID");
const QString kEntityTypeKey = QStringLiteral("entityType");
const QString kEntityIdKey = QStringLiteral("entityID");
const QString kDisplayNameKey = QStringLiteral("displayName");
const QString kScopeKey = QStringLiteral("scope");

void appendPart(QString &key, const QString &part)
{
    key += QString::number(part.toUtf8().size());
    key += QLatin1Char(':');
    key += part;
}

} // namespace

AddonResourceScope AddonResourceScope::lab(const QString &serverURL, const QString &workspaceID)
{
    return {Kind::lab, serverURL, workspaceID};
}

AddonResourceScope AddonResourceScope::privateAccount()
{
    return {Kind::privateAccount, QString(), QString()};
}

QJsonObject AddonResourceScope::toJson() const
{
    if (kind == Kind::lab)
        return QJsonObject{{kLabKey, QJsonObject{{kServerKey, serverURL}, {kWorkspaceKey, workspaceID}}}};
    return QJsonObject{{kPrivateKey, QJsonObject()}};
}

AddonResourceScope AddonResourceScope::fromJson(const QJsonObject &object)
{
    if (object.size() != 1)
        throw DecodingError(kScopeKey, QStringLiteral("Invalid number of keys found, expected one."));
    if (object.contains(kLabKey)) {
        const QJsonObject lab = Json::requireObject(object, kLabKey);
        return AddonResourceScope::lab(Json::requireString(lab, kServerKey), Json::requireString(lab, kWorkspaceKey));
    }
    if (object.contains(kPrivateKey)) {
        Json::requireObject(object, kPrivateKey);
        return privateAccount();
    }
    throw DecodingError(kScopeKey, QStringLiteral("unknown case"));
}

QString AddonResourceSource::identityKey() const
{
    QString key;
    appendPart(key, QStringLiteral("v1"));
    appendPart(key, addonID);
    appendPart(key, entityType);
    appendPart(key, entityID);
    if (scope.kind == AddonResourceScope::Kind::lab) {
        appendPart(key, QStringLiteral("lab"));
        appendPart(key, scope.serverURL);
        appendPart(key, scope.workspaceID);
    } else {
        appendPart(key, QStringLiteral("private"));
    }
    return key;
}

QJsonObject AddonResourceSource::toJson() const
{
    return QJsonObject{
        {kAddonKey, addonID},         {kEntityTypeKey, entityType}, {kEntityIdKey, entityID},
        {kDisplayNameKey, displayName}, {kScopeKey, scope.toJson()},
    };
}

AddonResourceSource AddonResourceSource::fromJson(const QJsonObject &object)
{
    AddonResourceSource source;
    source.addonID = Json::requireString(object, kAddonKey);
    source.entityType = Json::requireString(object, kEntityTypeKey);
    source.entityID = Json::requireString(object, kEntityIdKey);
    source.displayName = Json::requireString(object, kDisplayNameKey);
    source.scope = AddonResourceScope::fromJson(Json::requireObject(object, kScopeKey));
    return source;
}

QByteArray AddonResourceSource::encoded() const
{
    // "/" only occurs inside string values, so escaping every one is exact
    // and gives the form other clients write.
    QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    bytes.replace('/', "\\/");
    return bytes;
}

AddonResourceSource AddonResourceSource::decode(const QByteArray &json)
{
    return fromJson(Json::parseObject(json));
}

size_t qHash(const AddonResourceScope &scope, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(scope.kind), scope.serverURL, scope.workspaceID);
}

size_t qHash(const AddonResourceSource &source, size_t seed)
{
    return qHashMulti(seed, source.addonID, source.entityType, source.entityID, source.displayName, source.scope);
}
