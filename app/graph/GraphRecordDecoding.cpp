#include "graph/GraphRecordDecoding.h"

#include "domain/EWSError.h"
#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The error of a member nested inside `prefix` ("from", "value[2]"), so that
// the description names the whole path of the member at fault.
[[noreturn]] void graphRecordRethrowWithin(const QString &prefix, const DecodingError &error)
{
    const QString key = error.key();
    const QString problem = QString::fromUtf8(error.what()).mid(key.size() + 2);
    throw DecodingError(key.isEmpty() ? prefix : prefix + QLatin1Char('.') + key, problem);
}

QString graphRecordFaultDescription(const DecodingError &error)
{
    const QString description = QString::fromUtf8(error.what());
    return error.key().isEmpty() ? description.mid(2) : description;
}

QJsonObject graphRecordRootObject(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), QStringLiteral("the body is not valid JSON (%1 at offset %2)")
                                           .arg(error.errorString())
                                           .arg(error.offset));
    if (!document.isObject())
        throw DecodingError(QString(), QStringLiteral("the body is not a JSON object"));
    return document.object();
}

// Counts and sizes: any whole number that fits 64 bits, as a JSON integer or
// a number such as 2.0 or 1e3; no fraction, no text.
std::optional<qint64> graphRecordOptionalInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw DecodingError(key, QStringLiteral("not a number"));
    // toInteger answers its fallback for a fraction or a number beyond 64
    // bits; two different fallbacks tell that apart from a real value.
    const qint64 integer = value.toInteger(0);
    if (integer != value.toInteger(1))
        throw DecodingError(key, QStringLiteral("not a 64-bit integer"));
    return integer;
}

void graphRecordReadInto(const QJsonObject &object, GEmailAddress &record);
void graphRecordReadInto(const QJsonObject &object, GRecipient &record);
void graphRecordReadInto(const QJsonObject &object, GBody &record);
void graphRecordReadInto(const QJsonObject &object, GRemoved &record);
void graphRecordReadInto(const QJsonObject &object, GExtendedProperty &record);
void graphRecordReadInto(const QJsonObject &object, GDateTimeTimeZone &record);
void graphRecordReadInto(const QJsonObject &object, GLocation &record);
void graphRecordReadInto(const QJsonObject &object, GResponseStatus &record);
void graphRecordReadInto(const QJsonObject &object, GMessage &record);
void graphRecordReadInto(const QJsonObject &object, GFolder &record);
void graphRecordReadInto(const QJsonObject &object, GAttachment &record);
void graphRecordReadInto(const QJsonObject &object, GEvent &record);
void graphRecordReadInto(const QJsonObject &object, GEventMessageDetail &record);

template<typename Record>
Record graphRecordFromObject(const QJsonObject &object, const QString &path)
{
    Record record;
    try {
        graphRecordReadInto(object, record);
    } catch (const DecodingError &error) {
        graphRecordRethrowWithin(path, error);
    }
    return record;
}

template<typename Record>
std::optional<Record> graphRecordOptionalRecord(const QJsonObject &object, const QString &key)
{
    const std::optional<QJsonObject> nested = Json::optionalObject(object, key);
    if (!nested)
        return std::nullopt;
    return graphRecordFromObject<Record>(*nested, key);
}

template<typename Element>
QList<Element> graphRecordElements(const QJsonArray &array, const QString &key)
{
    QList<Element> elements;
    elements.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QString path = key + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        const QJsonValue element = array.at(index);
        if (!element.isObject())
            throw DecodingError(path, QStringLiteral("not an object"));
        elements.append(graphRecordFromObject<Element>(element.toObject(), path));
    }
    return elements;
}

template<typename Element>
std::optional<QList<Element>> graphRecordOptionalList(const QJsonObject &object, const QString &key)
{
    const std::optional<QJsonArray> array = Json::optionalArray(object, key);
    if (!array)
        return std::nullopt;
    return graphRecordElements<Element>(*array, key);
}

template<typename Element>
void graphRecordReadInto(const QJsonObject &object, GCollection<Element> &record)
{
    const QString valueKey = QStringLiteral("value");
    record.value = graphRecordElements<Element>(Json::requireArray(object, valueKey), valueKey);
    record.nextLink = Json::optionalString(object, QStringLiteral("@odata.nextLink"));
    record.deltaLink = Json::optionalString(object, QStringLiteral("@odata.deltaLink"));
}

void graphRecordReadInto(const QJsonObject &object, GEmailAddress &record)
{
    record.name = Json::optionalString(object, QStringLiteral("name"));
    record.address = Json::optionalString(object, QStringLiteral("address"));
}

void graphRecordReadInto(const QJsonObject &object, GRecipient &record)
{
    record.emailAddress = graphRecordOptionalRecord<GEmailAddress>(object, QStringLiteral("emailAddress"));
}

void graphRecordReadInto(const QJsonObject &object, GBody &record)
{
    record.contentType = Json::optionalString(object, QStringLiteral("contentType"));
    record.content = Json::optionalString(object, QStringLiteral("content"));
}

void graphRecordReadInto(const QJsonObject &object, GRemoved &record)
{
    record.reason = Json::optionalString(object, QStringLiteral("reason"));
}

void graphRecordReadInto(const QJsonObject &object, GExtendedProperty &record)
{
    record.id = Json::optionalString(object, QStringLiteral("id"));
    record.value = Json::optionalString(object, QStringLiteral("value"));
}

void graphRecordReadInto(const QJsonObject &object, GDateTimeTimeZone &record)
{
    record.dateTime = Json::optionalString(object, QStringLiteral("dateTime"));
    record.timeZone = Json::optionalString(object, QStringLiteral("timeZone"));
}

void graphRecordReadInto(const QJsonObject &object, GLocation &record)
{
    record.displayName = Json::optionalString(object, QStringLiteral("displayName"));
}

void graphRecordReadInto(const QJsonObject &object, GResponseStatus &record)
{
    record.response = Json::optionalString(object, QStringLiteral("response"));
}

void graphRecordReadInto(const QJsonObject &object, GMessage &record)
{
    record.id = Json::requireString(object, QStringLiteral("id"));
    record.changeKey = Json::optionalString(object, QStringLiteral("changeKey"));
    record.subject = Json::optionalString(object, QStringLiteral("subject"));
    record.bodyPreview = Json::optionalString(object, QStringLiteral("bodyPreview"));
    record.isRead = Json::optionalBool(object, QStringLiteral("isRead"));
    record.hasAttachments = Json::optionalBool(object, QStringLiteral("hasAttachments"));
    record.receivedDateTime = Json::optionalString(object, QStringLiteral("receivedDateTime"));
    record.sentDateTime = Json::optionalString(object, QStringLiteral("sentDateTime"));
    record.internetMessageId = Json::optionalString(object, QStringLiteral("internetMessageId"));
    record.conversationId = Json::optionalString(object, QStringLiteral("conversationId"));
    record.from = graphRecordOptionalRecord<GRecipient>(object, QStringLiteral("from"));
    record.toRecipients = graphRecordOptionalList<GRecipient>(object, QStringLiteral("toRecipients"));
    record.ccRecipients = graphRecordOptionalList<GRecipient>(object, QStringLiteral("ccRecipients"));
    record.bccRecipients = graphRecordOptionalList<GRecipient>(object, QStringLiteral("bccRecipients"));
    record.replyTo = graphRecordOptionalList<GRecipient>(object, QStringLiteral("replyTo"));
    record.isDraft = Json::optionalBool(object, QStringLiteral("isDraft"));
    record.etag = Json::optionalString(object, QStringLiteral("@odata.etag"));
    record.body = graphRecordOptionalRecord<GBody>(object, QStringLiteral("body"));
    record.meetingMessageType = Json::optionalString(object, QStringLiteral("meetingMessageType"));
    record.odataType = Json::optionalString(object, QStringLiteral("@odata.type"));
    record.removed = graphRecordOptionalRecord<GRemoved>(object, QStringLiteral("@removed"));
    record.singleValueExtendedProperties =
        graphRecordOptionalList<GExtendedProperty>(object, QStringLiteral("singleValueExtendedProperties"));
}

void graphRecordReadInto(const QJsonObject &object, GFolder &record)
{
    record.id = Json::requireString(object, QStringLiteral("id"));
    record.displayName = Json::optionalString(object, QStringLiteral("displayName"));
    record.parentFolderId = Json::optionalString(object, QStringLiteral("parentFolderId"));
    record.totalItemCount = graphRecordOptionalInteger(object, QStringLiteral("totalItemCount"));
    record.unreadItemCount = graphRecordOptionalInteger(object, QStringLiteral("unreadItemCount"));
    record.childFolderCount = graphRecordOptionalInteger(object, QStringLiteral("childFolderCount"));
}

void graphRecordReadInto(const QJsonObject &object, GAttachment &record)
{
    record.id = Json::requireString(object, QStringLiteral("id"));
    record.name = Json::optionalString(object, QStringLiteral("name"));
    record.contentType = Json::optionalString(object, QStringLiteral("contentType"));
    record.size = graphRecordOptionalInteger(object, QStringLiteral("size"));
    record.isInline = Json::optionalBool(object, QStringLiteral("isInline"));
    record.odataType = Json::optionalString(object, QStringLiteral("@odata.type"));
}

void graphRecordReadInto(const QJsonObject &object, GEvent &record)
{
    record.id = Json::requireString(object, QStringLiteral("id"));
    record.changeKey = Json::optionalString(object, QStringLiteral("changeKey"));
    record.subject = Json::optionalString(object, QStringLiteral("subject"));
    record.start = graphRecordOptionalRecord<GDateTimeTimeZone>(object, QStringLiteral("start"));
    record.end = graphRecordOptionalRecord<GDateTimeTimeZone>(object, QStringLiteral("end"));
    record.isAllDay = Json::optionalBool(object, QStringLiteral("isAllDay"));
    record.location = graphRecordOptionalRecord<GLocation>(object, QStringLiteral("location"));
    record.responseStatus = graphRecordOptionalRecord<GResponseStatus>(object, QStringLiteral("responseStatus"));
}

void graphRecordReadInto(const QJsonObject &object, GEventMessageDetail &record)
{
    record.meetingMessageType = Json::optionalString(object, QStringLiteral("meetingMessageType"));
    record.event = graphRecordOptionalRecord<GEvent>(object, QStringLiteral("event"));
}

[[noreturn]] void graphRecordThrowParseFailure(const DecodingError &error)
{
    throw EWSError::parseFailure(QStringLiteral("Graph response decoding failed: ") +
                                 graphRecordFaultDescription(error));
}

} // namespace

namespace GraphRecordDecoding {

template<typename Record>
Record decode(const QByteArray &body)
{
    try {
        Record record;
        graphRecordReadInto(graphRecordRootObject(body), record);
        return record;
    } catch (const DecodingError &error) {
        graphRecordThrowParseFailure(error);
    }
}

template GMessage decode<GMessage>(const QByteArray &);
template GFolder decode<GFolder>(const QByteArray &);
template GAttachment decode<GAttachment>(const QByteArray &);
template GEvent decode<GEvent>(const QByteArray &);
template GEventMessageDetail decode<GEventMessageDetail>(const QByteArray &);
template GCollection<GMessage> decode<GCollection<GMessage>>(const QByteArray &);
template GCollection<GFolder> decode<GCollection<GFolder>>(const QByteArray &);
template GCollection<GAttachment> decode<GCollection<GAttachment>>(const QByteArray &);
template GCollection<GEvent> decode<GCollection<GEvent>>(const QByteArray &);

MessagePage decodeMessagePageSkippingBadEntries(const QByteArray &body)
{
    try {
        const QJsonObject root = graphRecordRootObject(body);
        MessagePage result;
        for (const QJsonValue &entry : Json::requireArray(root, QStringLiteral("value"))) {
            try {
                if (!entry.isObject())
                    throw DecodingError(QString(), QStringLiteral("not an object"));
                GMessage message;
                graphRecordReadInto(entry.toObject(), message);
                result.page.value.append(message);
            } catch (const DecodingError &) {
                const QJsonValue id = entry.toObject().value(QStringLiteral("id"));
                if (id.isString() && !id.toString().isEmpty())
                    result.skippedMessageIDs.append(id.toString());
                else
                    ++result.skippedWithoutID;
            }
        }
        result.page.nextLink = Json::optionalString(root, QStringLiteral("@odata.nextLink"));
        result.page.deltaLink = Json::optionalString(root, QStringLiteral("@odata.deltaLink"));
        return result;
    } catch (const DecodingError &error) {
        graphRecordThrowParseFailure(error);
    }
}

} // namespace GraphRecordDecoding
