#include "workspace/TeamProjectWorkPackage.h"

#include "domain/JsonDecoding.h"

namespace {

QJsonObject objectOf(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("a work package is not an object"));
    return value.toObject();
}

} // namespace

TeamProjectWorkPackage TeamProjectWorkPackage::fromJson(const QJsonValue &value)
{
    const QJsonObject object = objectOf(value);
    TeamProjectWorkPackage package;
    package.id = Json::requireString(object, QStringLiteral("id"));
    package.name = Json::requireString(object, QStringLiteral("name"));
    package.startMonth = Json::requireString(object, QStringLiteral("startMonth"));
    package.endMonth = Json::requireString(object, QStringLiteral("endMonth"));
    package.status = Json::requireEnum<WorkPackageStatus>(object, QStringLiteral("status"),
                                                          fromRaw<WorkPackageStatus>);
    package.position = Json::requireDouble(object, QStringLiteral("position"));
    return package;
}

QJsonObject TeamProjectWorkPackage::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("startMonth"), startMonth},
        {QStringLiteral("endMonth"), endMonth},
        {QStringLiteral("status"), toRaw(status)},
        {QStringLiteral("position"), position},
    };
}

size_t qHash(const TeamProjectWorkPackage &package, size_t seed)
{
    return qHashMulti(seed, package.id, package.name, package.startMonth, package.endMonth, package.status,
                      package.position);
}
