#include "ews/EWSSyncFolderItems.h"

#include "ews/EWSEnvelope.h"
#include "ews/EWSQuorvexMetadata.h"

namespace {

// What each synchronised item carries besides its identifier: enough for the
// message list; bodies, recipients and attachments are read later.
constexpr const char16_t *syncItemsFieldURIs[] = {
    u"item:Subject",        u"item:DateTimeReceived",     u"item:DateTimeSent", u"item:HasAttachments",
    u"item:ConversationId", u"message:InternetMessageId", u"message:From",      u"message:IsRead",
};

} // namespace

QString EWSSyncFolderItems::requestBody(const MailFolderRef &folder, const std::optional<QString> &syncState,
                                        int maxChanges)
{
    QString body = QStringLiteral("<m:SyncFolderItems>\n"
                                  "  <m:ItemShape>\n"
                                  "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                                  "    <t:AdditionalProperties>\n");
    for (const char16_t *fieldURI : syncItemsFieldURIs)
        body += QStringLiteral("      <t:FieldURI FieldURI=\"") + QString::fromUtf16(fieldURI)
                + QStringLiteral("\"/>\n");
    body += QStringLiteral("      ") + QString::fromUtf16(EWSQuorvexMetadata::operationIdFieldXML)
            + QStringLiteral("\n    </t:AdditionalProperties>\n  </m:ItemShape>\n  <m:SyncFolderId>") + folder.xml()
            + QStringLiteral("</m:SyncFolderId>\n");
    // The state is the server's opaque text, returned verbatim but escaped.
    if (syncState)
        body += QStringLiteral("  <m:SyncState>") + EWSEnvelope::escaped(*syncState)
                + QStringLiteral("</m:SyncState>\n");
    body += QStringLiteral("  <m:MaxChangesReturned>") + QString::number(maxChanges)
            + QStringLiteral("</m:MaxChangesReturned>\n</m:SyncFolderItems>");
    return body;
}
