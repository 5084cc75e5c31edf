#include "workspace/TeamProjectDocument.h"

#include "domain/JsonDecoding.h"

TeamProjectDocument TeamProjectDocument::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("a document is not an object"));
    const QJsonObject object = value.toObject();
    TeamProjectDocument document;
    document.id = Json::requireString(object, QStringLiteral("id"));
    document.title = Json::requireString(object, QStringLiteral("title"));
    document.urlString = Json::requireString(object, QStringLiteral("urlString"));
    document.kind = Json::requireString(object, QStringLiteral("kind"));
    return document;
}

QJsonObject TeamProjectDocument::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("urlString"), urlString},
        {QStringLiteral("kind"), kind},
    };
}

size_t qHash(const TeamProjectDocument &document, size_t seed)
{
    return qHashMulti(seed, document.id, document.title, document.urlString, document.kind);
}
