#include "mail/OutgoingDraftParser.h"

#include "domain/EWSError.h"
#include "mail/MailRecipientParser.h"

#include <QXmlStreamReader>

OutgoingServerDraft OutgoingDraftParser::parse(const QByteArray &data, const MessageDetailReader &readMessageDetail)
{
    OutgoingDraftParser parser;
    if (!parser.read(data))
        throw EWSError::parseFailure(QStringLiteral("Invalid draft response."));
    if (parser.m_responseCode && *parser.m_responseCode != u"NoError")
        throw EWSError::responseError(*parser.m_responseCode, parser.m_messageText);
    if (parser.m_id.isEmpty() || parser.m_changeKey.isEmpty() || !parser.m_isDraft)
        throw EWSError::parseFailure(QStringLiteral("The server omitted the draft state or version."));

    // Delivery writes and compares plain text only; an HTML draft was changed
    // outside this application and cannot be delivered safely.
    const EWSMessageDetail detail = readMessageDetail(data);
    if (detail.bodyIsHTML)
        throw EWSError::parseFailure(QStringLiteral("Expected a text draft body."));

    const auto addresses = [](const QStringList &entries) {
        return MailRecipientParser::addresses(entries.join(QStringLiteral("; ")));
    };
    const QStringList to = addresses(detail.toRecipients);
    const QStringList cc = addresses(detail.ccRecipients);
    const QStringList bcc = addresses(detail.bccRecipients);

    OutgoingServerDraft draft;
    draft.id = parser.m_id;
    draft.changeKey = parser.m_changeKey;
    draft.isDraft = *parser.m_isDraft;
    draft.subject = parser.m_subject;
    draft.body = detail.body;
    draft.recipients = OutgoingRecipients::normalised(to, cc, bcc);
    return draft;
}

bool OutgoingDraftParser::read(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            m_text.clear();
            startElement(reader.name(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.name());
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections carry no element text for this reading.
            if (!reader.isCDATA())
                m_text.append(reader.text());
            break;
        case QXmlStreamReader::DTD:
            // No Exchange answer declares a document type; refusing one keeps
            // a server's entity declarations from ever being expanded.
            return false;
        default:
            break;
        }
    }
    return !reader.hasError();
}

void OutgoingDraftParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    // The item's own ItemId comes first; later ones (of attachments, say) are
    // not the draft's.
    if (name == u"ItemId" && m_id.isEmpty()) {
        m_id = attributes.value(QStringLiteral("Id")).toString();
        m_changeKey = attributes.value(QStringLiteral("ChangeKey")).toString();
    }
}

void OutgoingDraftParser::endElement(QStringView name)
{
    if (name == u"IsDraft") {
        const QString value = m_text.trimmed();
        if (value == u"true")
            m_isDraft = true;
        else if (value == u"false")
            m_isDraft = false;
    } else if (name == u"Subject") {
        m_subject = m_text.trimmed();
    } else if (name == u"ResponseCode") {
        m_responseCode = m_text.trimmed();
    } else if (name == u"MessageText") {
        m_messageText = m_text.trimmed();
    }
}
