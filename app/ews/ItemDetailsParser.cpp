#include "ews/ItemDetailsParser.h"

QHash<QString, ItemDetails> ItemDetailsParser::parse(const QByteArray &data)
{
    ItemDetailsParser parser;
    parser.run(data);
    parser.flushCurrent();
    // One unreadable item does not fail a batch; an answer without a single
    // item reports its error.
    if (parser.m_details.isEmpty())
        parser.throwIfResponseError();
    return parser.m_details;
}

void ItemDetailsParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (m_envelope.enter(name))
        return; // the SOAP body, not a message body
    const bool topLevel = m_attachmentsDepth == 0;
    if (name == u"ItemId" && topLevel) {
        flushCurrent();
        m_currentId = attributes.hasAttribute(QStringLiteral("Id"))
                          ? std::optional<QString>(attributes.value(QStringLiteral("Id")).toString())
                          : std::nullopt;
    } else if (name == u"ConversationId" && topLevel) {
        m_conversationId = attributes.value(QStringLiteral("Id")).toString();
    } else if (name == u"Body" && topLevel) {
        m_insideBody = true;
        m_bodyText.clear();
        m_bodyIsHTML = attributes.value(QStringLiteral("BodyType")) == u"HTML";
    } else if (name == u"ToRecipients" && topLevel) {
        m_insideRecipients = true;
        m_recipientList.clear();
    } else if (name == u"Mailbox" && m_insideRecipients) {
        m_mailboxName.clear();
        m_mailboxEmail.clear();
    } else if (name == u"Attachments") {
        ++m_attachmentsDepth;
    } else if (EWSMessageReading::isAttachmentElement(name) && m_attachmentsDepth == 1 && !m_attachmentElement) {
        m_attachmentElement = name.toString();
        m_attachment.begin(name);
    } else if (name == u"AttachmentId" && m_attachmentsDepth == 1 && m_attachmentElement) {
        m_attachment.id = attributes.value(QStringLiteral("Id")).toString();
    }
}

void ItemDetailsParser::endElement(QStringView name)
{
    EWSResponseParserBase::endElement(name);
    if (m_envelope.leave(name))
        return;
    const bool inOwnAttachment = m_attachmentsDepth == 1 && m_attachmentElement;
    if (name == u"Body") {
        m_insideBody = false; // reduced once, when the item completes
    } else if (inOwnAttachment && m_attachment.read(name, trimmedText())) {
        // Name, ContentType, IsInline or Size of the attachment, stored.
    } else if (m_insideRecipients && name == u"Name") {
        m_mailboxName = trimmedText();
    } else if (m_insideRecipients && name == u"EmailAddress") {
        m_mailboxEmail = trimmedText();
    } else if (m_insideRecipients && name == u"Mailbox") {
        const QString entry = m_mailboxEmail.isEmpty() ? m_mailboxName : m_mailboxEmail;
        if (!entry.isEmpty())
            m_recipientList.append(entry);
    } else if (name == u"ToRecipients") {
        m_insideRecipients = false;
    } else if (name == u"InternetMessageId" && m_attachmentsDepth == 0) {
        m_internetMessageId = trimmedText();
    } else if (inOwnAttachment && name == *m_attachmentElement) {
        // Without an identifier the attachment could never be fetched.
        if (!m_attachment.id.isEmpty() && !m_attachment.name.isEmpty() && !m_attachment.isInline)
            m_attachments.append(m_attachment.info());
        m_attachmentElement.reset();
    } else if (name == u"Attachments") {
        m_attachmentsDepth = std::max(0, m_attachmentsDepth - 1);
    }
}

void ItemDetailsParser::characters(QStringView text)
{
    EWSResponseParserBase::characters(text);
    if (m_insideBody)
        m_bodyText.append(text);
}

void ItemDetailsParser::flushCurrent()
{
    if (m_currentId) {
        ItemDetails details;
        details.body = EWSMessageReading::visibleBodyText(m_bodyText, m_bodyIsHTML);
        details.recipients = m_recipientList.join(QStringLiteral("; "));
        details.conversationId = m_conversationId;
        details.internetMessageId = m_internetMessageId;
        details.attachments = m_attachments;
        details.attachmentMetadataIsComplete = true;
        m_details.insert(*m_currentId, details);
    }
    m_currentId.reset();
    m_bodyText.clear();
    m_bodyIsHTML = false;
    m_recipientList.clear();
    m_conversationId.clear();
    m_internetMessageId.clear();
    m_attachments.clear();
    m_attachmentsDepth = 0;
    m_attachmentElement.reset();
    m_attachment = EWSMessageReading::AttachmentFields();
}
