#include "domain/TagRule.h"

#include "domain/JsonDecoding.h"

#include <QJsonDocument>

namespace {

const QString kName = QStringLiteral("name");
const QString kDescription = QStringLiteral("description");
const QString kColorHex = QStringLiteral("colorHex");
const QString kAutoFileFolderId = QStringLiteral("autoFileFolderId");

} // namespace

QJsonObject TagRule::toJson() const
{
    QJsonObject object{{kName, name}, {kDescription, description}};
    if (colorHex)
        object.insert(kColorHex, *colorHex);
    if (autoFileFolderId)
        object.insert(kAutoFileFolderId, *autoFileFolderId);
    return object;
}

TagRule TagRule::fromJson(const QJsonObject &object)
{
    TagRule rule;
    rule.name = Json::requireString(object, kName);
    rule.description = Json::requireString(object, kDescription);
    rule.colorHex = Json::optionalString(object, kColorHex);
    rule.autoFileFolderId = Json::optionalString(object, kAutoFileFolderId);
    return rule;
}

QByteArray TagRule::encodeList(const QList<TagRule> &rules)
{
    QJsonArray array;
    for (const TagRule &rule : rules)
        array.append(rule.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<TagRule> TagRule::decodeList(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString());
    if (!document.isArray())
        throw DecodingError(QString(), QStringLiteral("not an array"));
    QList<TagRule> rules;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            throw DecodingError(QString(), QStringLiteral("element is not an object"));
        rules.append(fromJson(element.toObject()));
    }
    return rules;
}
