#include "ews/CalendarEventListParser.h"

#include "ews/EWSDateText.h"

QList<EWSCalendarEvent> CalendarEventListParser::parse(const QByteArray &data)
{
    run(data);
    throwIfResponseError();
    return m_events;
}

void CalendarEventListParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (name == u"RootFolder") {
        const QString includesLast = QStringLiteral("IncludesLastItemInRange");
        m_includesLastItemInRange
            = !attributes.hasAttribute(includesLast) || attributes.value(includesLast).toString().toLower() == u"true";
    } else if (name == u"CalendarItem") {
        if (m_insideItem)
            return;
        m_insideItem = true;
        m_currentId.reset();
        m_currentChangeKey.clear();
        m_currentSubject.clear();
        m_currentStart.reset();
        m_currentEnd.reset();
        m_currentIsAllDay = false;
        m_currentLocation.clear();
    } else if (name == u"ItemId" && m_insideItem) {
        if (attributes.hasAttribute(QStringLiteral("Id")))
            m_currentId = attributes.value(QStringLiteral("Id")).toString();
        else
            m_currentId.reset();
        m_currentChangeKey = attributes.value(QStringLiteral("ChangeKey")).toString();
    }
}

void CalendarEventListParser::endElement(QStringView name)
{
    if (!m_insideItem) {
        captureResponseStatus(name);
        return;
    }
    if (name == u"Subject") {
        m_currentSubject = trimmedText();
    } else if (name == u"Start") {
        m_currentStart = EWSDateText::read(trimmedText());
    } else if (name == u"End") {
        m_currentEnd = EWSDateText::read(trimmedText());
    } else if (name == u"IsAllDayEvent") {
        m_currentIsAllDay = trimmedText().toLower() == u"true";
    } else if (name == u"Location") {
        m_currentLocation = trimmedText();
    } else if (name == u"CalendarItem") {
        if (m_currentId) {
            m_events.append(EWSCalendarEvent{*m_currentId, m_currentChangeKey, m_currentSubject, m_currentStart,
                                             m_currentEnd, m_currentIsAllDay, m_currentLocation});
        }
        m_insideItem = false;
    }
}
