#pragma once

#include "domain/EWSMeetingInvite.h"
#include "ews/EWSResponseParserBase.h"

// Reads the meeting details of a meeting request or cancellation from a
// GetItem answer. The elements are taken wherever they stand; the answer
// holds one item.
class MeetingInviteParser final : public EWSResponseParserBase
{
public:
    // Throws EWSError: parseFailure for unreadable XML; responseError when the
    // last response code is not "NoError" and no Start element was read (an
    // item that came with its times is used whatever the status says).
    static EWSMeetingInvite parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;

private:
    EWSMeetingInvite m_invite;
    bool m_sawItem = false; // a Start element ended
};
