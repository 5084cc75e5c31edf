#pragma once

#include "domain/EWSMessageDetail.h"
#include "ews/EWSResponseParserBase.h"
#include "mail/OutgoingServerDraft.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <functional>
#include <optional>

// Reads the GetItem answer for one Exchange draft into the server copy that
// delivery relies on. Refuses rather than guesses: an answer without the
// item's identifier, change key or draft state, with an HTML body or with a
// recipient that is not an address gives no draft at all.
class OutgoingDraftParser : private EWSResponseParserBase
{
public:
    // Reads body and recipients from the same answer (the Exchange client's
    // message-detail reading).
    using MessageDetailReader = std::function<EWSMessageDetail(const QByteArray &data)>;

    // Throws EWSError (parseFailure for unreadable XML or a missing identity,
    // draft state or text body; responseError for a code other than
    // "NoError"), the reader's own errors, and MailRecipientError for a
    // recipient that is not an address.
    static OutgoingServerDraft parse(const QByteArray &data, const MessageDetailReader &readMessageDetail);

private:
    OutgoingDraftParser() = default;

    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;
    // CDATA sections carry no element text for this reading.
    void characterDataBlock(QStringView) override {}

    QString m_id;
    QString m_changeKey;
    QString m_subject;
    std::optional<bool> m_isDraft;
};
