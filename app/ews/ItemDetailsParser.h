#pragma once

#include "domain/ItemDetails.h"
#include "ews/EWSMessageReading.h"
#include "ews/EWSResponseParserBase.h"

#include <QHash>
#include <QStringList>

// Reads the details of each message in a GetItem answer: visible body text,
// To addresses, conversation and Internet message identifiers, and the
// attachment list. One item runs from its top-level ItemId (which the server
// writes first) to the next one or the end of the answer; what an attached
// item holds belongs to the attachment, not to a new message.
class ItemDetailsParser final : public EWSResponseParserBase
{
public:
    // Items the server could not return are absent; every list read here is
    // complete. Throws EWSError: parseFailure for unreadable XML;
    // responseError when no item was read and the last response code is an
    // error.
    static QHash<QString, ItemDetails> parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;
    void characters(QStringView text) override;

private:
    EWSMessageReading::EnvelopeBodyTracker m_envelope;
    // Stores the item read so far, when it has an identifier, and starts over.
    void flushCurrent();

    QHash<QString, ItemDetails> m_details;
    std::optional<QString> m_currentId;
    bool m_insideBody = false;
    QString m_bodyText;
    bool m_bodyIsHTML = false;
    bool m_insideRecipients = false;
    QString m_mailboxName;
    QString m_mailboxEmail;
    QStringList m_recipientList;
    QString m_conversationId;
    QString m_internetMessageId;
    QList<EWSAttachmentInfo> m_attachments;
    int m_attachmentsDepth = 0;
    // The open FileAttachment or ItemAttachment of the item's own list.
    std::optional<QString> m_attachmentElement;
    EWSMessageReading::AttachmentFields m_attachment;
};
