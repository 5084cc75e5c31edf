#include "ews/EWSClient.h"

#include "ews/BodyListParser.h"
#include "ews/EWSMessageReading.h"
#include "ews/ItemDetailsParser.h"
#include "ews/MessageDetailParser.h"

namespace {

const QString &readingGetItemAction()
{
    static const QString action = QStringLiteral("GetItem");
    return action;
}

} // namespace

QHash<QString, QString> EWSClient::fetchBodies(const QStringList &itemIds)
{
    if (itemIds.isEmpty())
        return {};
    const QString body = EWSMessageReading::getItemRequest(itemIds, true, {QStringLiteral("item:Body")});
    return BodyListParser::parse(send(readingGetItemAction(), body));
}

EWSMessageDetail EWSClient::fetchMessageDetail(const QString &itemId)
{
    const QString body = EWSMessageReading::getItemRequest(
        {itemId}, true,
        {QStringLiteral("item:ItemClass"), QStringLiteral("item:Body"), QStringLiteral("item:Attachments"),
         QStringLiteral("message:ToRecipients"), QStringLiteral("message:CcRecipients"),
         QStringLiteral("message:ReplyTo")});
    return MessageDetailParser::parse(send(readingGetItemAction(), body));
}

QHash<QString, ItemDetails> EWSClient::fetchDetails(const QStringList &itemIds)
{
    if (itemIds.isEmpty())
        return {};
    const QString body = EWSMessageReading::getItemRequest(
        itemIds, true,
        {QStringLiteral("item:Body"), QStringLiteral("item:Attachments"), QStringLiteral("item:ConversationId"),
         QStringLiteral("message:ToRecipients"), QStringLiteral("message:InternetMessageId")});
    return ItemDetailsParser::parse(send(readingGetItemAction(), body));
}

QHash<QString, QString> EWSClient::fetchConversationIDs(const QStringList &itemIds)
{
    if (itemIds.isEmpty())
        return {};
    const QString body = EWSMessageReading::getItemRequest(itemIds, false, {QStringLiteral("item:ConversationId")});
    QHash<QString, QString> conversations;
    const QHash<QString, ItemDetails> details = ItemDetailsParser::parse(send(readingGetItemAction(), body));
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        conversations.insert(it.key(), it.value().conversationId);
    return conversations;
}

QHash<QString, QList<EWSAttachmentInfo>> EWSClient::fetchAttachmentMetadata(const QStringList &itemIds)
{
    if (itemIds.size() > maxAttachmentMetadataItems)
        throw RequestLimitError::attachmentMetadata(int(itemIds.size()), maxAttachmentMetadataItems);
    if (itemIds.isEmpty())
        return {};
    const QString body = EWSMessageReading::getItemRequest(itemIds, false, {QStringLiteral("item:Attachments")});
    QHash<QString, QList<EWSAttachmentInfo>> attachments;
    const QHash<QString, ItemDetails> details = ItemDetailsParser::parse(send(readingGetItemAction(), body));
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        attachments.insert(it.key(), it.value().attachments);
    return attachments;
}
