#include "ews/EWSMessageReading.h"

#include "ews/EWSEnvelope.h"
#include "mail/VisibleEmailText.h"

namespace EWSMessageReading {

QString getItemRequest(const QStringList &itemIds, bool bestBodyType, const QStringList &fieldURIs)
{
    QString body = QStringLiteral("<m:GetItem>\n"
                                  "  <m:ItemShape>\n"
                                  "    <t:BaseShape>IdOnly</t:BaseShape>\n");
    if (bestBodyType)
        body += QStringLiteral("    <t:BodyType>Best</t:BodyType>\n");
    body += QStringLiteral("    <t:AdditionalProperties>\n");
    for (const QString &fieldURI : fieldURIs)
        body += QStringLiteral("      <t:FieldURI FieldURI=\"%1\"/>\n").arg(fieldURI);
    body += QStringLiteral("    </t:AdditionalProperties>\n"
                           "  </m:ItemShape>\n"
                           "  <m:ItemIds>\n");
    for (const QString &itemId : itemIds)
        body += QStringLiteral("    <t:ItemId Id=\"%1\"/>\n").arg(EWSEnvelope::escaped(itemId));
    body += QStringLiteral("  </m:ItemIds>\n"
                           "</m:GetItem>");
    return body;
}

QString visibleBodyText(const QString &bodyText, bool isHTML)
{
    const QString trimmed = bodyText.trimmed();
    if (!isHTML)
        return VisibleEmailText::strippingInvisibleCharacters(trimmed);
    return VisibleEmailText::visibleText(trimmed);
}

std::optional<qint64> attachmentSize(QStringView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    // A byte count below zero is no size; passing it on would make the
    // download refuse the attachment as oversized.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

bool isAttachmentElement(QStringView name)
{
    return name == u"FileAttachment" || name == u"ItemAttachment";
}

bool EnvelopeBodyTracker::enter(QStringView name)
{
    ++m_depth;
    if (name == u"Envelope" && m_envelopeDepth < 0)
        m_envelopeDepth = m_depth;
    return name == u"Body" && m_envelopeDepth >= 0 && m_depth == m_envelopeDepth + 1;
}

bool EnvelopeBodyTracker::leave(QStringView name)
{
    const bool envelopeBody = name == u"Body" && m_envelopeDepth >= 0 && m_depth == m_envelopeDepth + 1;
    if (m_depth == m_envelopeDepth)
        m_envelopeDepth = -1;
    --m_depth;
    return envelopeBody;
}

void AttachmentFields::begin(QStringView element)
{
    *this = AttachmentFields();
    isFile = element == u"FileAttachment";
}

bool AttachmentFields::read(QStringView element, const QString &trimmedText)
{
    if (element == u"Name")
        name = trimmedText;
    else if (element == u"ContentType")
        contentType = trimmedText;
    else if (element == u"IsInline")
        isInline = trimmedText.toLower() == u"true";
    else if (element == u"Size")
        size = attachmentSize(trimmedText);
    else
        return false;
    return true;
}

} // namespace EWSMessageReading
