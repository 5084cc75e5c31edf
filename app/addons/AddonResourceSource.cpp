#include "addons/AddonResourceSource.h"

#include "domain/JsonDecoding.h"
#include "domain/Localized.h"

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
        throw DecodingError(kScopeKey, QStringLiteral("not exactly one case"));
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

AddonResourceError::AddonResourceError(Kind kind) : m_kind(kind), m_what(localizedDescription().toUtf8()) {}

QString AddonResourceError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return localized(QStringLiteral("Install the required add-on before setting up this resource."));
    case Kind::staleSession:
        return localized(QStringLiteral("The account or lab changed. Open this setup again."));
    case Kind::invalidSource:
        return localized(QStringLiteral("This add-on cannot manage resources for that item."));
    case Kind::sourceUnavailable:
        break;
    }
    return localized(QStringLiteral("The linked project is no longer available."));
}
