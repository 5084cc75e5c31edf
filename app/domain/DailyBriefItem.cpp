#include "domain/DailyBriefItem.h"

#include "domain/JsonDecoding.h"

namespace {

const QString kTodoIdKey = QStringLiteral("todoId");
const QString kReasonKey = QStringLiteral("reason");
const QString kFingerprintKey = QStringLiteral("sourceTaskFingerprint");

} // namespace

QJsonObject DailyBriefItem::toJson() const
{
    QJsonObject object{{kTodoIdKey, todoId}, {kReasonKey, reason}};
    if (sourceTaskFingerprint)
        object.insert(kFingerprintKey, *sourceTaskFingerprint);
    return object;
}

DailyBriefItem DailyBriefItem::fromJson(const QJsonObject &object)
{
    DailyBriefItem item;
    item.todoId = Json::requireString(object, kTodoIdKey);
    item.reason = Json::requireString(object, kReasonKey);
    item.sourceTaskFingerprint = Json::optionalString(object, kFingerprintKey);
    return item;
}

QJsonArray DailyBriefItem::toJsonArray(const QList<DailyBriefItem> &items)
{
    QJsonArray array;
    for (const DailyBriefItem &item : items)
        array.append(item.toJson());
    return array;
}

QList<DailyBriefItem> DailyBriefItem::fromJsonArray(const QJsonArray &array)
{
    QList<DailyBriefItem> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw DecodingError(QString(), QStringLiteral("brief item is not an object"));
        items.append(fromJson(element.toObject()));
    }
    return items;
}
