#pragma once

#include "EWSLoopbackTest.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <ostream>

inline void PrintTo(const EWSCalendarEvent &event, std::ostream *out)
{
    *out << "{" << event.id.toStdString() << ", " << event.changeKey.toStdString() << ", "
         << event.subject.toStdString() << ", "
         << (event.start ? event.start->toString(Qt::ISODateWithMs).toStdString() : "no start") << ", "
         << (event.end ? event.end->toString(Qt::ISODateWithMs).toStdString() : "no end") << ", "
         << (event.isAllDay ? "all day" : "timed") << ", " << event.location.toStdString() << "}";
}

inline void PrintTo(const EWSMeetingInvite &invite, std::ostream *out)
{
    *out << "{" << (invite.start ? invite.start->toString(Qt::ISODateWithMs).toStdString() : "no start") << ", "
         << (invite.end ? invite.end->toString(Qt::ISODateWithMs).toStdString() : "no end") << ", "
         << invite.location.toStdString() << ", " << (invite.isAllDay ? "all day" : "timed") << ", "
         << invite.associatedCalendarItemId.value_or(QStringLiteral("no calendar item")).toStdString() << ", "
         << invite.myResponse.toStdString() << "}";
}

// Calendar clients of the stand-in, whose all-day dates are written in a
// fixed zone, whatever the machine's.
class EWSCalendarClientTest : public EWSLoopbackTest
{
protected:
    // UTC+01:00, the zone of every client made here unless a test sets another.
    static QTimeZone calendarZone() { return QTimeZone(3600); }

    void prepareClient(EWSClient &client) override { client.setCalendarTimeZone(calendarZone()); }

    // A fixture with its %CODE% or %CHANGEKEY% placeholder filled in.
    static ScriptedReply calendarXml(const char *fixture, const QByteArray &placeholder, const QByteArray &value)
    {
        return xmlReply(ewsFixture(fixture).replace(placeholder, value));
    }

    // The content of soap:Body of the requests the server received for
    // `action`, from its `from`-th request on, with the white space between
    // elements removed (the layout means nothing).
    QStringList sentBodies(const QByteArray &action, qsizetype from = 0) const
    {
        static const QRegularExpression betweenElements(QStringLiteral(">\\s+<"));
        QStringList bodies;
        for (const RecordedRequest &request : requestsFor(server, action, from)) {
            const QString text = QString::fromUtf8(request.body);
            const qsizetype start = text.indexOf(QStringLiteral("<soap:Body>")) + 11;
            const qsizetype end = text.lastIndexOf(QStringLiteral("</soap:Body>"));
            bodies.append(text.mid(start, end - start).trimmed().replace(betweenElements, QStringLiteral("><")));
        }
        return bodies;
    }
};
