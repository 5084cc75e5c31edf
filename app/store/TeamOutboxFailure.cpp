#include "store/TeamOutboxFailure.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The payload as a JSON object; absent when it is not valid JSON or not an
// object. Readings never report a parse failure.
std::optional<QJsonObject> envelope(const QByteArray &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> stringMember(const QByteArray &payload, const QString &key)
{
    const std::optional<QJsonObject> object = envelope(payload);
    if (!object)
        return std::nullopt;
    const QJsonValue value = object->value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QString> TeamOutboxFailure::entityKind() const
{
    return stringMember(payload, QStringLiteral("entity"));
}

std::optional<QString> TeamOutboxFailure::operationKind() const
{
    return stringMember(payload, QStringLiteral("kind"));
}

std::optional<QString> TeamOutboxFailure::recoverableText() const
{
    const std::optional<QJsonObject> object = envelope(payload);
    if (!object)
        return std::nullopt;
    const QJsonValue fields = object->value(QStringLiteral("fields"));
    if (!fields.isObject())
        return std::nullopt;
    const QJsonObject fieldObject = fields.toObject();
    for (const char *key : {"body", "text", "title", "name", "description"}) {
        const QJsonValue value = fieldObject.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return std::nullopt;
}
