#include "chat/StoredTeamChannelAccess.h"

#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray StoredTeamChannelAccess::toJsonBytes() const
{
    QJsonObject grant;
    grant.insert(QStringLiteral("mode"), toRaw(access.mode));
    grant.insert(QStringLiteral("channelIds"), QJsonArray::fromStringList(access.channelIds));
    grant.insert(QStringLiteral("conversationIds"), QJsonArray::fromStringList(access.conversationIds));
    QJsonObject object;
    object.insert(QStringLiteral("serverURL"), serverURL);
    object.insert(QStringLiteral("workspaceID"), workspaceID);
    object.insert(QStringLiteral("memberID"), memberID);
    object.insert(QStringLiteral("access"), grant);
    object.insert(QStringLiteral("version"), version);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<StoredTeamChannelAccess> StoredTeamChannelAccess::restore(const QByteArray &bytes,
                                                                        const QString &serverURL,
                                                                        const QString &workspaceID,
                                                                        const QString &memberID)
{
    try {
        const QJsonObject object = Json::parseObject(bytes);
        StoredTeamChannelAccess stored;
        stored.serverURL = Json::requireString(object, QStringLiteral("serverURL"));
        stored.workspaceID = Json::requireString(object, QStringLiteral("workspaceID"));
        stored.memberID = Json::requireString(object, QStringLiteral("memberID"));
        const QJsonObject grant = Json::requireObject(object, QStringLiteral("access"));
        stored.access.mode = Json::requireEnum<TeamMemberChannelAccess::Mode>(
            grant, QStringLiteral("mode"), &fromRaw<TeamMemberChannelAccess::Mode>);
        stored.access.channelIds = Json::requireStringList(grant, QStringLiteral("channelIds"));
        stored.access.conversationIds = Json::requireStringList(grant, QStringLiteral("conversationIds"));
        stored.version = Json::requireInt(object, QStringLiteral("version"));
        if (stored.serverURL != serverURL || stored.workspaceID != workspaceID || stored.memberID != memberID)
            return std::nullopt;
        return stored;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}
