#include "ews/MessageDetailParser.h"

namespace {

bool messageDetailIsRecipientList(QStringView name)
{
    return name == u"ToRecipients" || name == u"CcRecipients" || name == u"BccRecipients" || name == u"ReplyTo";
}

// "Name <address>" when both are known and differ, else whichever is known;
// empty for a mailbox without either.
QString messageDetailDisplayForm(const QString &name, const QString &address)
{
    if (!name.isEmpty() && !address.isEmpty() && name != address)
        return name + QStringLiteral(" <") + address + u'>';
    return address.isEmpty() ? name : address;
}

} // namespace

EWSMessageDetail MessageDetailParser::parse(const QByteArray &data)
{
    MessageDetailParser parser;
    parser.run(data);
    // A body that arrived is shown even when the answer also carries an error.
    if (!parser.m_gotBody)
        parser.throwIfResponseError();
    return parser.m_detail;
}

void MessageDetailParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (m_envelope.enter(name))
        return; // the SOAP body, not a message body
    if (name == u"Body") {
        m_insideBody = true;
        m_bodyText.clear();
        m_detail.bodyIsHTML = attributes.value(QStringLiteral("BodyType")) == u"HTML";
    } else if (messageDetailIsRecipientList(name)) {
        m_recipientTarget = name.toString();
    } else if (name == u"Mailbox" && m_recipientTarget) {
        m_mailboxName.clear();
        m_mailboxEmail.clear();
    } else if (name == u"Attachments") {
        m_insideAttachments = true;
    } else if (EWSMessageReading::isAttachmentElement(name) && m_insideAttachments) {
        m_attachment.begin(name);
    } else if (name == u"AttachmentId" && m_insideAttachments) {
        m_attachment.id = attributes.value(QStringLiteral("Id")).toString();
    }
}

void MessageDetailParser::endElement(QStringView name)
{
    EWSResponseParserBase::endElement(name);
    if (m_envelope.leave(name))
        return;
    if (name == u"Body") {
        m_insideBody = false;
        m_detail.body = m_bodyText.trimmed();
        m_gotBody = true;
    } else if (m_insideAttachments && m_attachment.read(name, trimmedText())) {
        // Name, ContentType, IsInline or Size of the attachment, stored.
    } else if (name == u"ItemClass") {
        m_detail.itemClass = trimmedText();
    } else if (m_recipientTarget && name == u"Name") {
        m_mailboxName = trimmedText();
    } else if (m_recipientTarget && name == u"EmailAddress") {
        m_mailboxEmail = trimmedText();
    } else if (m_recipientTarget && name == u"Mailbox") {
        const QString entry = messageDetailDisplayForm(m_mailboxName, m_mailboxEmail);
        if (!entry.isEmpty())
            recipientList()->append(entry);
    } else if (messageDetailIsRecipientList(name)) {
        m_recipientTarget.reset();
    } else if (EWSMessageReading::isAttachmentElement(name) && m_insideAttachments) {
        // Shown by name; one without an identifier is listed all the same.
        if (!m_attachment.name.isEmpty() && !m_attachment.isInline)
            m_detail.attachments.append(m_attachment.info());
    } else if (name == u"Attachments") {
        m_insideAttachments = false;
    }
}

void MessageDetailParser::characters(QStringView text)
{
    EWSResponseParserBase::characters(text);
    if (m_insideBody)
        m_bodyText.append(text);
}

void MessageDetailParser::characterDataBlock(QStringView text)
{
    if (m_insideBody)
        m_bodyText.append(text);
}

QStringList *MessageDetailParser::recipientList()
{
    if (*m_recipientTarget == u"ToRecipients")
        return &m_detail.toRecipients;
    if (*m_recipientTarget == u"CcRecipients")
        return &m_detail.ccRecipients;
    if (*m_recipientTarget == u"BccRecipients")
        return &m_detail.bccRecipients;
    return &m_detail.replyTo;
}
