#include "projects/ProjectChatBinding.h"

#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const RawValue::Entry<ProjectChatBinding::Status> kStatuses[] = {
    {ProjectChatBinding::Status::pendingChannel, u"pendingChannel"},
    {ProjectChatBinding::Status::pendingAccess, u"pendingAccess"},
    {ProjectChatBinding::Status::pendingLink, u"pendingLink"},
    {ProjectChatBinding::Status::complete, u"complete"},
    {ProjectChatBinding::Status::failed, u"failed"},
};

QJsonArray sortedArray(const QSet<QString> &set)
{
    QStringList list = set.values();
    std::sort(list.begin(), list.end());
    return QJsonArray::fromStringList(list);
}

QSet<QString> stringSet(const QJsonObject &object, const QString &key)
{
    const QStringList list = Json::requireStringList(object, key);
    return QSet<QString>(list.cbegin(), list.cend());
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

QString toRaw(ProjectChatBinding::Status status)
{
    return RawValue::text(kStatuses, status);
}

template<>
std::optional<ProjectChatBinding::Status> fromRaw<ProjectChatBinding::Status>(const QString &raw)
{
    return RawValue::find(kStatuses, raw);
}

QJsonObject ProjectChatBinding::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("source"), source.toJson()},
        {QStringLiteral("accountID"), accountID},
        {QStringLiteral("serverURL"), serverURL},
        {QStringLiteral("workspaceID"), workspaceID},
        {QStringLiteral("memberID"), memberID},
        {QStringLiteral("channelID"), channelID},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("channelHLC"), channelHLC},
        {QStringLiteral("deviceID"), deviceID},
        {QStringLiteral("selectedMemberIDs"), sortedArray(selectedMemberIDs)},
        {QStringLiteral("completedMemberIDs"), sortedArray(completedMemberIDs)},
        {QStringLiteral("createdAt"), Json::secondsSince2001(createdAt)},
        {QStringLiteral("status"), toRaw(status)},
    };
    insertOptional(object, QStringLiteral("channelOperationID"), channelOperationID);
    insertOptional(object, QStringLiteral("linkMessageID"), linkMessageID);
    insertOptional(object, QStringLiteral("lastError"), lastError);
    if (memberAccessVersions) {
        QJsonObject versions;
        for (auto it = memberAccessVersions->cbegin(); it != memberAccessVersions->cend(); ++it)
            versions.insert(it.key(), it.value());
        object.insert(QStringLiteral("memberAccessVersions"), versions);
    }
    return object;
}

QByteArray ProjectChatBinding::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

ProjectChatBinding ProjectChatBinding::fromJson(const QJsonObject &object)
{
    ProjectChatBinding binding;
    binding.id = Json::requireString(object, QStringLiteral("id"));
    binding.source = AddonResourceSource::fromJson(Json::requireObject(object, QStringLiteral("source")));
    binding.accountID = Json::requireString(object, QStringLiteral("accountID"));
    binding.serverURL = Json::requireString(object, QStringLiteral("serverURL"));
    binding.workspaceID = Json::requireString(object, QStringLiteral("workspaceID"));
    binding.memberID = Json::requireString(object, QStringLiteral("memberID"));
    binding.channelID = Json::requireString(object, QStringLiteral("channelID"));
    binding.channelOperationID = Json::optionalString(object, QStringLiteral("channelOperationID"));
    binding.name = Json::requireString(object, QStringLiteral("name"));
    binding.description = Json::requireString(object, QStringLiteral("description"));
    binding.channelHLC = Json::requireString(object, QStringLiteral("channelHLC"));
    binding.deviceID = Json::requireString(object, QStringLiteral("deviceID"));
    binding.selectedMemberIDs = stringSet(object, QStringLiteral("selectedMemberIDs"));
    binding.completedMemberIDs = stringSet(object, QStringLiteral("completedMemberIDs"));
    const std::optional<QJsonObject> versions = Json::optionalObject(object, QStringLiteral("memberAccessVersions"));
    if (versions) {
        QMap<QString, qint64> map;
        for (auto it = versions->constBegin(); it != versions->constEnd(); ++it)
            map.insert(it.key(), Json::requireInt(*versions, it.key()));
        binding.memberAccessVersions = map;
    }
    binding.linkMessageID = Json::optionalString(object, QStringLiteral("linkMessageID"));
    binding.createdAt = Json::fromSecondsSince2001(Json::requireDouble(object, QStringLiteral("createdAt")));
    binding.status = Json::requireEnum<Status>(object, QStringLiteral("status"), fromRaw<Status>);
    binding.lastError = Json::optionalString(object, QStringLiteral("lastError"));
    return binding;
}

ProjectChatBinding ProjectChatBinding::fromJsonBytes(const QByteArray &bytes)
{
    return fromJson(Json::parseObject(bytes));
}
