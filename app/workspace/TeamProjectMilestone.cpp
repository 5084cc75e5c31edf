#include "workspace/TeamProjectMilestone.h"

#include "domain/JsonDecoding.h"

TeamProjectMilestone TeamProjectMilestone::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("a milestone is not an object"));
    const QJsonObject object = value.toObject();
    TeamProjectMilestone milestone;
    milestone.id = Json::requireString(object, QStringLiteral("id"));
    milestone.label = Json::requireString(object, QStringLiteral("label"));
    milestone.day = Json::requireString(object, QStringLiteral("day"));
    milestone.kind = Json::requireEnum<GrantMarkerKind>(object, QStringLiteral("kind"), fromRaw<GrantMarkerKind>);
    return milestone;
}

QJsonObject TeamProjectMilestone::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("day"), day},
        {QStringLiteral("kind"), toRaw(kind)},
    };
}

size_t qHash(const TeamProjectMilestone &milestone, size_t seed)
{
    return qHashMulti(seed, milestone.id, milestone.label, milestone.day, milestone.kind);
}
