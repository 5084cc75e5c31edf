#pragma once

#include "domain/EWSMessageDetail.h"
#include "ews/EWSMessageReading.h"
#include "ews/EWSResponseParserBase.h"

// Reads the GetItem answer for one message into what the reading pane shows:
// the body as sent (HTML stays HTML), the recipient lists as display texts,
// the attachment list and the item class. It reads no item identifiers: the
// lists of several items in one answer would run together, so it is only
// given answers for one item.
class MessageDetailParser final : public EWSResponseParserBase
{
public:
    // Throws EWSError: parseFailure for unreadable XML; responseError when
    // no Body arrived and the last response code is an error. An answer
    // without body and without error gives an empty body.
    static EWSMessageDetail parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;
    void characters(QStringView text) override;
    // A body may arrive as a CDATA section; elsewhere CDATA carries nothing
    // this reading uses.
    void characterDataBlock(QStringView text) override;

private:
    EWSMessageReading::EnvelopeBodyTracker m_envelope;
    QStringList *recipientList();

    EWSMessageDetail m_detail;
    bool m_gotBody = false;
    bool m_insideBody = false;
    QString m_bodyText;
    // ToRecipients, CcRecipients, BccRecipients or ReplyTo while one is open.
    std::optional<QString> m_recipientTarget;
    QString m_mailboxName;
    QString m_mailboxEmail;
    bool m_insideAttachments = false;
    EWSMessageReading::AttachmentFields m_attachment;
};
