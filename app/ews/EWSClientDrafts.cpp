#include "ews/EWSClient.h"

#include "domain/EWSError.h"
#include "ews/EWSEnvelope.h"
#include "ews/EWSQuorvexMetadata.h"
#include "ews/ItemIdResponseParser.h"
#include "ews/MessageDetailParser.h"
#include "ews/OperationStatusParser.h"
#include "mail/OutgoingDraftParser.h"
#include "store/OutgoingMailError.h"

// The server drafts of outgoing delivery: every write goes out exactly once
// (sendOnce), so that a create, stamp, rewrite, send or delete whose answer was
// lost is never made twice; only the reads (GetItem, FindItem) take the one
// repeat of send().

namespace {

// `element` (t:ToRecipients, …) with one mailbox per address, in order.
QString draftsMailboxList(const QString &element, const QStringList &addresses)
{
    QString xml = QStringLiteral("<%1>").arg(element);
    for (const QString &address : addresses)
        xml += QStringLiteral("<t:Mailbox><t:EmailAddress>%1</t:EmailAddress></t:Mailbox>")
                   .arg(EWSEnvelope::escaped(address));
    return xml + QStringLiteral("</%1>").arg(element);
}

// A t:ItemId; the ChangeKey attribute only when there is a key (without one
// the server checks no version).
QString draftsItemId(const QString &itemId, const QString &changeKey)
{
    if (changeKey.isEmpty())
        return QStringLiteral("<t:ItemId Id=\"%1\"/>").arg(EWSEnvelope::escaped(itemId));
    return QStringLiteral("<t:ItemId Id=\"%1\" ChangeKey=\"%2\"/>")
        .arg(EWSEnvelope::escaped(itemId), EWSEnvelope::escaped(changeKey));
}

// The identity a create or update answer names; an answer that succeeded
// without naming the item leaves the caller nothing to continue with.
MailItemIdentity draftsWrittenItem(const QByteArray &answer)
{
    const std::optional<MailItemIdentity> item = ItemIdResponseParser::parseOptionalFirstItemId(answer);
    if (!item)
        throw EWSError::parseFailure(QStringLiteral("The response contained no item id."));
    return *item;
}

bool draftsIsResponseCode(const EWSError &error, const QSet<QString> &codes)
{
    return error.kind() == EWSError::Kind::responseError && codes.contains(error.code());
}

} // namespace

QString EWSClient::makeReplyDraftCreateRequest(const QString &itemId, const QString &changeKey,
                                               const QString &newBodyText, bool replyAll,
                                               const QStringList &ccRecipients)
{
    const QString element = replyAll ? QStringLiteral("t:ReplyAllToItem") : QStringLiteral("t:ReplyToItem");
    QString reference = QStringLiteral("<t:ReferenceItemId Id=\"%1\"").arg(EWSEnvelope::escaped(itemId));
    if (!changeKey.isEmpty())
        reference += QStringLiteral(" ChangeKey=\"%1\"").arg(EWSEnvelope::escaped(changeKey));
    reference += QStringLiteral("/>");

    QString body = QStringLiteral("<m:CreateItem MessageDisposition=\"SaveOnly\">\n"
                                  "  <m:SavedItemFolderId><t:DistinguishedFolderId Id=\"drafts\"/></m:SavedItemFolderId>\n"
                                  "  <m:Items>\n"
                                  "    <%1>\n")
                       .arg(element);
    // The server fills in subject and To from the original; only Cc is ours.
    if (!ccRecipients.isEmpty())
        body += QStringLiteral("      ") + draftsMailboxList(QStringLiteral("t:CcRecipients"), ccRecipients)
                + QLatin1Char('\n');
    body += QStringLiteral("      ") + reference + QLatin1Char('\n');
    body += QStringLiteral("      <t:NewBodyContent BodyType=\"Text\">%1</t:NewBodyContent>\n"
                           "    </%2>\n"
                           "  </m:Items>\n"
                           "</m:CreateItem>")
                .arg(EWSEnvelope::escaped(newBodyText), element);
    return body;
}

QString EWSClient::makeNewMessageDraftCreateRequest(const QString &subject, const QString &body,
                                                    const QStringList &toRecipients,
                                                    const QStringList &ccRecipients,
                                                    const QStringList &bccRecipients)
{
    QString request = QStringLiteral("<m:CreateItem MessageDisposition=\"SaveOnly\">\n"
                                     "  <m:SavedItemFolderId><t:DistinguishedFolderId Id=\"drafts\"/></m:SavedItemFolderId>\n"
                                     "  <m:Items>\n"
                                     "    <t:Message>\n"
                                     "      <t:Subject>%1</t:Subject>\n"
                                     "      <t:Body BodyType=\"Text\">%2</t:Body>\n")
                          .arg(EWSEnvelope::escaped(subject), EWSEnvelope::escaped(body));
    const std::pair<QString, const QStringList *> lists[] = {
        {QStringLiteral("t:ToRecipients"), &toRecipients},
        {QStringLiteral("t:CcRecipients"), &ccRecipients},
        {QStringLiteral("t:BccRecipients"), &bccRecipients},
    };
    for (const auto &[element, addresses] : lists) {
        if (!addresses->isEmpty())
            request += QStringLiteral("      ") + draftsMailboxList(element, *addresses) + QLatin1Char('\n');
    }
    request += QStringLiteral("    </t:Message>\n"
                              "  </m:Items>\n"
                              "</m:CreateItem>");
    return request;
}

QString EWSClient::makeReplyDraftMarkerUpdateRequest(const QString &itemId, const QString &changeKey,
                                                     const QString &operationId)
{
    const QString field = QString::fromUtf16(EWSQuorvexMetadata::operationIdFieldXML);
    return QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"NeverOverwrite\">\n"
                          "  <m:ItemChanges>\n"
                          "    <t:ItemChange>\n"
                          "      <t:ItemId Id=\"%1\" ChangeKey=\"%2\"/>\n"
                          "      <t:Updates>\n"
                          "        <t:SetItemField>%3<t:Message><t:ExtendedProperty>%3<t:Value>%4</t:Value>"
                          "</t:ExtendedProperty></t:Message></t:SetItemField>\n"
                          "      </t:Updates>\n"
                          "    </t:ItemChange>\n"
                          "  </m:ItemChanges>\n"
                          "</m:UpdateItem>")
        .arg(EWSEnvelope::escaped(itemId), EWSEnvelope::escaped(changeKey), field, EWSEnvelope::escaped(operationId));
}

QString EWSClient::makeOutgoingDraftUpdateRequest(const OutgoingServerDraft &draft, const OutgoingDraftUpdate &update)
{
    QStringList changes;
    changes.append(QStringLiteral("<t:SetItemField><t:FieldURI FieldURI=\"item:Subject\"/>"
                                  "<t:Message><t:Subject>%1</t:Subject></t:Message></t:SetItemField>")
                       .arg(EWSEnvelope::escaped(update.subject)));
    if (update.body) {
        changes.append(QStringLiteral("<t:SetItemField><t:FieldURI FieldURI=\"item:Body\"/>"
                                      "<t:Message><t:Body BodyType=\"Text\">%1</t:Body></t:Message></t:SetItemField>")
                           .arg(EWSEnvelope::escaped(*update.body)));
    }
    const std::pair<QString, const QStringList *> lists[] = {
        {QStringLiteral("ToRecipients"), &update.recipients.to},
        {QStringLiteral("CcRecipients"), &update.recipients.cc},
        {QStringLiteral("BccRecipients"), &update.recipients.bcc},
    };
    for (const auto &[name, addresses] : lists) {
        // A list emptied locally is emptied on the server too; leaving the
        // field out would keep its old recipients.
        if (addresses->isEmpty()) {
            changes.append(QStringLiteral("<t:DeleteItemField><t:FieldURI FieldURI=\"message:%1\"/>"
                                          "</t:DeleteItemField>")
                               .arg(name));
        } else {
            changes.append(QStringLiteral("<t:SetItemField><t:FieldURI FieldURI=\"message:%1\"/><t:Message>%2"
                                          "</t:Message></t:SetItemField>")
                               .arg(name, draftsMailboxList(QStringLiteral("t:") + name, *addresses)));
        }
    }
    // The change key always goes with the rewrite: a draft changed elsewhere
    // since it was fetched is refused by the server rather than overwritten.
    return QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"NeverOverwrite\">\n"
                          "  <m:ItemChanges>\n"
                          "    <t:ItemChange>\n"
                          "      <t:ItemId Id=\"%1\" ChangeKey=\"%2\"/>\n"
                          "      <t:Updates>\n"
                          "        %3\n"
                          "      </t:Updates>\n"
                          "    </t:ItemChange>\n"
                          "  </m:ItemChanges>\n"
                          "</m:UpdateItem>")
        .arg(EWSEnvelope::escaped(draft.id), EWSEnvelope::escaped(draft.changeKey),
             changes.join(QStringLiteral("\n        ")));
}

QString EWSClient::makeSendDraftRequest(const QString &itemId, const QString &changeKey)
{
    return QStringLiteral("<m:SendItem SaveItemToFolder=\"true\">\n"
                          "  <m:ItemIds>%1</m:ItemIds>\n"
                          "  <m:SavedItemFolderId><t:DistinguishedFolderId Id=\"sentitems\"/></m:SavedItemFolderId>\n"
                          "</m:SendItem>")
        .arg(draftsItemId(itemId, changeKey));
}

QString EWSClient::makeDeleteDraftRequest(const QString &itemId, const QString &changeKey)
{
    return QStringLiteral("<m:DeleteItem DeleteType=\"MoveToDeletedItems\">\n"
                          "  <m:ItemIds>%1</m:ItemIds>\n"
                          "</m:DeleteItem>")
        .arg(draftsItemId(itemId, changeKey));
}

QString EWSClient::makeFindSentItemRequest(const QString &operationId)
{
    const QString field = QString::fromUtf16(EWSQuorvexMetadata::operationIdFieldXML);
    return QStringLiteral("<m:FindItem Traversal=\"Shallow\">\n"
                          "  <m:ItemShape>\n"
                          "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                          "    <t:AdditionalProperties>%1</t:AdditionalProperties>\n"
                          "  </m:ItemShape>\n"
                          "  <m:IndexedPageItemView MaxEntriesReturned=\"1\" Offset=\"0\" BasePoint=\"Beginning\"/>\n"
                          "  <m:Restriction>\n"
                          "    <t:IsEqualTo>%1<t:FieldURIOrConstant><t:Constant Value=\"%2\"/></t:FieldURIOrConstant>"
                          "</t:IsEqualTo>\n"
                          "  </m:Restriction>\n"
                          "  <m:ParentFolderIds><t:DistinguishedFolderId Id=\"sentitems\"/></m:ParentFolderIds>\n"
                          "</m:FindItem>")
        .arg(field, EWSEnvelope::escaped(operationId));
}

MailItemIdentity EWSClient::createReplyDraft(const QString &itemId, const QString &changeKey,
                                             const QString &newBodyText, bool replyAll,
                                             const QStringList &ccRecipients)
{
    const auto create = [&](const QString &key) {
        return draftsWrittenItem(sendOnce(QStringLiteral("CreateItem"),
                                          makeReplyDraftCreateRequest(itemId, key, newBodyText, replyAll,
                                                                      ccRecipients)));
    };
    try {
        return create(changeKey);
    } catch (const EWSError &error) {
        // The original changed since it was synchronised (read, flagged): the
        // server refused the reply and created nothing, so one more try with
        // its current key is safe. The second answer is final.
        if (!draftsIsResponseCode(error, staleChangeKeyCodes()))
            throw;
    }
    return create(latestChangeKey(itemId));
}

MailItemIdentity EWSClient::createMessageDraft(const QString &subject, const QString &body,
                                               const QStringList &toRecipients, const QStringList &ccRecipients,
                                               const QStringList &bccRecipients)
{
    return draftsWrittenItem(
        sendOnce(QStringLiteral("CreateItem"),
                 makeNewMessageDraftCreateRequest(subject, body, toRecipients, ccRecipients, bccRecipients)));
}

MailItemIdentity EWSClient::stampReplyDraft(const QString &itemId, const QString &changeKey,
                                            const QString &operationId)
{
    return draftsWrittenItem(
        sendOnce(QStringLiteral("UpdateItem"), makeReplyDraftMarkerUpdateRequest(itemId, changeKey, operationId)));
}

MailItemIdentity EWSClient::updateOutgoingDraft(const OutgoingServerDraft &draft, const OutgoingDraftUpdate &update)
{
    // A sent item is no draft to rewrite.
    if (!draft.isDraft)
        throw OutgoingMailError(OutgoingMailError::Kind::serverDraftChanged);
    return draftsWrittenItem(sendOnce(QStringLiteral("UpdateItem"), makeOutgoingDraftUpdateRequest(draft, update)));
}

void EWSClient::sendDraft(const QString &itemId, const QString &changeKey)
{
    OperationStatusParser::verify(sendOnce(QStringLiteral("SendItem"), makeSendDraftRequest(itemId, changeKey)));
}

void EWSClient::sendOutgoingDraft(const OutgoingServerDraft &draft)
{
    if (!draft.isDraft)
        throw OutgoingMailError(OutgoingMailError::Kind::serverDraftChanged);
    sendDraft(draft.id, draft.changeKey);
}

std::optional<MailItemIdentity> EWSClient::findSentItem(const QString &operationId)
{
    // A message without an operation identifier was never stamped: no sent
    // copy can carry it.
    if (operationId.isEmpty())
        return std::nullopt;
    return ItemIdResponseParser::parseOptionalFirstItemId(
        send(QStringLiteral("FindItem"), makeFindSentItemRequest(operationId)));
}

OutgoingServerDraft EWSClient::fetchOutgoingDraft(const QString &itemId)
{
    // As text, so that delivery can compare it with what it wrote; no change
    // key, so that a changed draft is read rather than refused.
    const QString body = QStringLiteral("<m:GetItem>\n"
                                        "  <m:ItemShape>\n"
                                        "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                                        "    <t:BodyType>Text</t:BodyType>\n"
                                        "    <t:AdditionalProperties>"
                                        "<t:FieldURI FieldURI=\"item:IsDraft\"/>"
                                        "<t:FieldURI FieldURI=\"item:Subject\"/>"
                                        "<t:FieldURI FieldURI=\"item:Body\"/>"
                                        "<t:FieldURI FieldURI=\"message:ToRecipients\"/>"
                                        "<t:FieldURI FieldURI=\"message:CcRecipients\"/>"
                                        "<t:FieldURI FieldURI=\"message:BccRecipients\"/>"
                                        "</t:AdditionalProperties>\n"
                                        "  </m:ItemShape>\n"
                                        "  <m:ItemIds><t:ItemId Id=\"%1\"/></m:ItemIds>\n"
                                        "</m:GetItem>")
                             .arg(EWSEnvelope::escaped(itemId));
    return OutgoingDraftParser::parse(send(QStringLiteral("GetItem"), body), &MessageDetailParser::parse);
}

void EWSClient::deleteDraft(const QString &itemId, const QString &changeKey)
{
    try {
        // Only the version delivery last wrote is its to delete: a draft sent
        // or edited elsewhere since then stays where it is.
        const OutgoingServerDraft current = fetchOutgoingDraft(itemId);
        if (!current.isDraft || current.changeKey != changeKey)
            throw OutgoingMailError(OutgoingMailError::Kind::serverDraftChanged);
        OperationStatusParser::verify(
            sendOnce(QStringLiteral("DeleteItem"), makeDeleteDraftRequest(itemId, changeKey)));
    } catch (const EWSError &error) {
        // Already gone, which is what the delete was for.
        if (!draftsIsResponseCode(error, {QStringLiteral("ErrorItemNotFound")}))
            throw;
    }
}
