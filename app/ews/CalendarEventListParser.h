#pragma once

#include "domain/EWSCalendarEvent.h"
#include "ews/EWSResponseParserBase.h"

#include <QList>

// Reads the events of a FindItem calendar view answer and whether the server
// said the answer holds the last item of the asked range. A fresh parser
// reads one answer.
class CalendarEventListParser final : public EWSResponseParserBase
{
public:
    // The events in the order their CalendarItem elements end; an item
    // without an identifier is left out. Throws EWSError: parseFailure for
    // unreadable XML, responseError when the last response code is not
    // "NoError".
    QList<EWSCalendarEvent> parse(const QByteArray &data);

    const QList<EWSCalendarEvent> &events() const { return m_events; }
    // False only when the RootFolder said IncludesLastItemInRange="false"
    // (in any letter case): the server cut the answer at its entry limit.
    bool includesLastItemInRange() const { return m_includesLastItemInRange; }

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;

private:
    QList<EWSCalendarEvent> m_events;
    bool m_includesLastItemInRange = true;
    bool m_insideItem = false;
    std::optional<QString> m_currentId;
    QString m_currentChangeKey;
    QString m_currentSubject;
    std::optional<QDateTime> m_currentStart;
    std::optional<QDateTime> m_currentEnd;
    bool m_currentIsAllDay = false;
    QString m_currentLocation;
};
