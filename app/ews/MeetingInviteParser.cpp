#include "ews/MeetingInviteParser.h"

#include "ews/EWSDateText.h"

EWSMeetingInvite MeetingInviteParser::parse(const QByteArray &data)
{
    MeetingInviteParser parser;
    parser.run(data);
    if (!parser.m_sawItem)
        parser.throwIfResponseError();
    return parser.m_invite;
}

void MeetingInviteParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (name != u"AssociatedCalendarItemId")
        return;
    if (attributes.hasAttribute(QStringLiteral("Id")))
        m_invite.associatedCalendarItemId = attributes.value(QStringLiteral("Id")).toString();
    else
        m_invite.associatedCalendarItemId.reset();
}

void MeetingInviteParser::endElement(QStringView name)
{
    EWSResponseParserBase::endElement(name);
    if (name == u"Start") {
        m_invite.start = EWSDateText::read(trimmedText());
        m_sawItem = true;
    } else if (name == u"End") {
        m_invite.end = EWSDateText::read(trimmedText());
    } else if (name == u"Location") {
        m_invite.location = trimmedText();
    } else if (name == u"IsAllDayEvent") {
        m_invite.isAllDay = trimmedText().toLower() == u"true";
    } else if (name == u"ResponseType") {
        m_invite.myResponse = trimmedText();
    }
}
