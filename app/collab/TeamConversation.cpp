#include "collab/TeamConversation.h"

#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

QJsonObject TeamConversation::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("name"), name},
        {QStringLiteral("participantIds"), QJsonArray::fromStringList(participantIds)},
        {QStringLiteral("createdBy"), createdBy},
    };
}

TeamConversation TeamConversation::fromJson(const QJsonObject &object)
{
    TeamConversation conversation;
    conversation.id = Json::requireString(object, QStringLiteral("id"));
    conversation.kind = Json::requireString(object, QStringLiteral("kind"));
    conversation.name = Json::requireString(object, QStringLiteral("name"));
    conversation.participantIds = Json::requireStringList(object, QStringLiteral("participantIds"));
    conversation.createdBy = Json::requireString(object, QStringLiteral("createdBy"));
    return conversation;
}

QByteArray TeamConversation::encodeList(const QList<TeamConversation> &conversations)
{
    QJsonArray array;
    for (const TeamConversation &conversation : conversations)
        array.append(conversation.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<TeamConversation> TeamConversation::decodeList(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw DecodingError(QString(), QStringLiteral("not a JSON array of conversations"));
    QList<TeamConversation> conversations;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            throw DecodingError(QString(), QStringLiteral("a conversation is not an object"));
        conversations.append(fromJson(element.toObject()));
    }
    return conversations;
}
