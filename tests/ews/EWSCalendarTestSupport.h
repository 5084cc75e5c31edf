#pragma once

#include "domain/EWSError.h"
#include "ews/EWSClient.h"
#include "ews/ServerCertificatePins.h"

#include "EWSTestSupport.h"
#include "FakeClock.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <functional>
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

// A TLS Exchange stand-in on 127.0.0.1 whose certificate the account
// confirmed, and calendar clients of it on a fake clock whose all-day dates
// are written in a fixed zone, whatever the machine's.
class EWSCalendarClientTest : public TempDirTest
{
protected:
    static const TestCertificate &calendarCertificate()
    {
        static const TestCertificate shared = TestCertificate::generate();
        return shared;
    }

    // UTC+01:00, the zone of every client made here unless a test sets another.
    static QTimeZone calendarZone() { return QTimeZone(3600); }

    std::unique_ptr<EWSClient> makeClient()
    {
        EWSClient::Configuration config{QUrl(QString::fromLatin1(server.url("/EWS/Exchange.asmx"))),
                                        QStringLiteral("ada@example.org"),
                                        QStringLiteral("s3cret"),
                                        QStringLiteral("Exchange2013_SP1"),
                                        QStringLiteral("Automatic"),
                                        true,
                                        QStringLiteral("account-1")};
        auto pins = std::make_shared<ServerCertificatePins>(UserDefaults::atPath(path(QStringLiteral("pins.json"))));
        EXPECT_TRUE(pins->pin(config.certificatePinNamespace, ServerCertificatePins::serverKey(config.endpoint),
                              calendarCertificate().sha256Fingerprint()));
        auto client = std::make_unique<EWSClient>(std::move(config), pins, nullptr, clock);
        client->setCalendarTimeZone(calendarZone());
        return client;
    }

    static ScriptedReply calendarXml(const QByteArray &body)
    {
        return ScriptedReply::text(200, body, "text/xml; charset=utf-8");
    }
    // A fixture with its %CODE% or %CHANGEKEY% placeholder filled in.
    static ScriptedReply calendarXml(const char *fixture, const QByteArray &placeholder, const QByteArray &value)
    {
        return calendarXml(ewsFixture(fixture).replace(placeholder, value));
    }
    // The connection breaks in the middle of the answer.
    static ScriptedReply calendarBrokenAnswer()
    {
        ScriptedReply reply = ScriptedReply::text(200, QByteArray(200, ' '), "text/xml");
        reply.cutAfterBodyBytes = 10;
        return reply;
    }

    // The EWSError that `work`, run on a worker, throws.
    static EWSError calendarFailure(const std::function<void()> &work)
    {
        try {
            onEWSWorker(work);
        } catch (const EWSError &error) {
            return error;
        }
        ADD_FAILURE() << "expected an EWSError";
        return EWSError::notConfigured();
    }

    // The content of soap:Body of the requests the server received for
    // `action`, from its `from`-th request on, with the white space between
    // elements removed (the layout means nothing).
    QStringList sentBodies(const QByteArray &action, qsizetype from = 0) const
    {
        static const QRegularExpression betweenElements(QStringLiteral(">\\s+<"));
        QStringList bodies;
        for (const RecordedRequest &request : server.requests().mid(from)) {
            if (request.soapAction() != action)
                continue;
            const QString text = QString::fromUtf8(request.body);
            const qsizetype start = text.indexOf(QStringLiteral("<soap:Body>")) + 11;
            const qsizetype end = text.lastIndexOf(QStringLiteral("</soap:Body>"));
            bodies.append(text.mid(start, end - start).trimmed().replace(betweenElements, QStringLiteral("><")));
        }
        return bodies;
    }
    // The actions the server received from its `from`-th request on, in order.
    QList<QByteArray> sentActions(qsizetype from = 0) const
    {
        QList<QByteArray> actions;
        for (const RecordedRequest &request : server.requests().mid(from))
            actions.append(request.soapAction());
        return actions;
    }

    LoopbackHttpServer server{calendarCertificate()};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};
