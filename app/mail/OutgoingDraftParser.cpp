#include "mail/OutgoingDraftParser.h"

#include "domain/EWSError.h"
#include "mail/MailRecipientParser.h"

OutgoingServerDraft OutgoingDraftParser::parse(const QByteArray &data, const MessageDetailReader &readMessageDetail)
{
    OutgoingDraftParser parser;
    try {
        parser.run(data);
    } catch (const EWSError &) {
        throw EWSError::parseFailure(QStringLiteral("Invalid draft response."));
    }
    parser.throwIfResponseError();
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
    EWSResponseParserBase::endElement(name);
    if (name == u"IsDraft") {
        const QString value = trimmedText();
        if (value == u"true")
            m_isDraft = true;
        else if (value == u"false")
            m_isDraft = false;
    } else if (name == u"Subject") {
        m_subject = trimmedText();
    }
}
