#include "ews/CalendarEventListParser.h"
#include "ews/EWSDateText.h"
#include "platform/HttpTransport.h"

#include "EWSCalendarTestSupport.h"

namespace {

using std::chrono::milliseconds;

QDateTime calendarUtc(int year, int month, int day, int hour, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

EWSError calendarParseError(const QByteArray &answer)
{
    return thrownEWSError([&] { CalendarEventListParser().parse(answer); });
}

// The calendar view answer of one item inside a RootFolder start tag `rootFolder`.
QByteArray calendarViewAnswer(const QByteArray &rootFolder, const QByteArray &start = "2026-03-02T09:00:00Z")
{
    return "<Envelope><FindItemResponseMessage ResponseClass=\"Success\"><ResponseCode>NoError</ResponseCode>"
           + rootFolder
           + "<Items><CalendarItem><ItemId Id=\"e1\"/><Start>" + start
           + "</Start></CalendarItem></Items></RootFolder></FindItemResponseMessage></Envelope>";
}

class EWSCalendarTest : public EWSCalendarClientTest
{
};

TEST(EWSCalendarParsing, TheCalendarViewParserReadsEachItemWithAnIdentifier)
{
    CalendarEventListParser parser;
    const QList<EWSCalendarEvent> events = parser.parse(ewsFixture("FindItemCalendarWeek.xml"));
    EXPECT_TRUE(parser.includesLastItemInRange());
    EXPECT_EQ(parser.events(), events);
    ASSERT_EQ(events.size(), 3) << "the item without an identifier is left out";
    EXPECT_EQ(events[0],
              (EWSCalendarEvent{QStringLiteral("AAMkADstandup="), QStringLiteral("DwAAABYA1"),
                                QStringLiteral("Stand-up & review"), calendarUtc(2026, 3, 3, 9),
                                calendarUtc(2026, 3, 3, 9, 30), false, QStringLiteral("Room <4>")}));
    EXPECT_EQ(events[1], (EWSCalendarEvent{QStringLiteral("AAMkADholiday="), QString(), QStringLiteral("Holiday"),
                                           calendarUtc(2026, 3, 1, 23, 0, 0, 250), calendarUtc(2026, 3, 2, 23), true,
                                           QString()}))
        << "no change key, a trimmed subject and fractional seconds";
    EXPECT_EQ(events[2], (EWSCalendarEvent{QStringLiteral("AAMkADundated="), QStringLiteral("DwAAABYA3"),
                                           QStringLiteral("Undated"), std::nullopt, std::nullopt, false, QString()}));
}

TEST(EWSCalendarParsing, OnlyAnExplicitFalseMarksTheAnswerAsCut)
{
    struct Row
    {
        const char *name;
        QByteArray answer;
        bool includesLast;
    };
    const std::vector<Row> rows{
        {"true", calendarViewAnswer("<RootFolder IncludesLastItemInRange=\"true\">"), true},
        {"upper case", calendarViewAnswer("<RootFolder IncludesLastItemInRange=\"TRUE\">"), true},
        {"no attribute", calendarViewAnswer("<RootFolder TotalItemsInView=\"1\">"), true},
        {"false", calendarViewAnswer("<RootFolder IncludesLastItemInRange=\"false\">"), false},
        {"mixed case false", calendarViewAnswer("<RootFolder IncludesLastItemInRange=\"False\">"), false},
        {"no root folder", "<Envelope><ResponseCode>NoError</ResponseCode></Envelope>", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CalendarEventListParser parser;
        parser.parse(row.answer);
        EXPECT_EQ(parser.includesLastItemInRange(), row.includesLast);
    }
}

TEST(EWSCalendarParsing, ErrorAnswersBecomeTypedErrors)
{
    const EWSError refused = calendarParseError(ewsFixture("FindItemCalendarError.xml"));
    EXPECT_EQ(refused.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(refused.code(), QStringLiteral("ErrorCalendarEndDateIsEarlierThanStartDate"));
    EXPECT_EQ(refused.text(), QStringLiteral("The EndDate value must be greater than or equal to the StartDate value."));

    EXPECT_EQ(calendarParseError("<R><ResponseCode>ErrorAccessDenied</ResponseCode></R>").errorDescription(),
              QStringLiteral("EWS error ErrorAccessDenied: No details provided."));
    EXPECT_EQ(calendarParseError("<R><CalendarItem>").kind(), EWSError::Kind::parseFailure);
}

TEST(EWSCalendarParsing, DatesAreReadOnlyAsInternetDateTimes)
{
    struct Row
    {
        const char *text;
        std::optional<QDateTime> date;
    };
    const std::vector<Row> rows{
        {"2026-03-02T09:00:00Z", calendarUtc(2026, 3, 2, 9)},
        {"  2026-03-02T09:00:00Z\n", calendarUtc(2026, 3, 2, 9)},
        {"2026-03-02T09:00:00.5Z", calendarUtc(2026, 3, 2, 9, 0, 0, 500)},
        {"2026-03-02T09:00:00.1234567Z", calendarUtc(2026, 3, 2, 9, 0, 0, 123)},
        {"2026-03-02T10:30:00+01:30", calendarUtc(2026, 3, 2, 9)},
        {"2026-03-02T04:00:00-05:00", calendarUtc(2026, 3, 2, 9)},
        {"2026-03-02T09:00:00", std::nullopt},
        {"2026-03-02", std::nullopt},
        {"2026-02-30T09:00:00Z", std::nullopt},
        {"2026-03-02T24:00:00Z", std::nullopt},
        {"2026-03-02T09:00:00+25:00", std::nullopt},
        {"2026-03-02T09:00:00.Z", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<QDateTime> read = EWSDateText::read(QString::fromLatin1(row.text));
        EXPECT_EQ(read, row.date);
        if (read) {
            EXPECT_EQ(read->timeSpec(), Qt::UTC);
        }
    }
}

TEST(EWSCalendarParsing, DatesAreWrittenInWholeSecondsInUtcOrWithTheZonesOffset)
{
    const QDateTime at = calendarUtc(2026, 3, 2, 9, 5, 7, 999);
    EXPECT_EQ(EWSDateText::utc(at), QStringLiteral("2026-03-02T09:05:07Z"));
    EXPECT_EQ(EWSDateText::utc(at.toTimeZone(QTimeZone(7200))), QStringLiteral("2026-03-02T09:05:07Z"));
    EXPECT_EQ(EWSDateText::inZone(at, QTimeZone(3600)), QStringLiteral("2026-03-02T10:05:07+01:00"));
    EXPECT_EQ(EWSDateText::inZone(at, QTimeZone(-12600)), QStringLiteral("2026-03-02T05:35:07-03:30"));
    EXPECT_EQ(EWSDateText::inZone(at, QTimeZone(0)), QStringLiteral("2026-03-02T09:05:07Z"));
    // A named zone writes the offset in force at that moment.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    EXPECT_EQ(EWSDateText::inZone(calendarUtc(2026, 7, 1, 22), berlin), QStringLiteral("2026-07-02T00:00:00+02:00"));
    EXPECT_EQ(EWSDateText::inZone(calendarUtc(2026, 1, 1, 23), berlin), QStringLiteral("2026-01-02T00:00:00+01:00"));
}

TEST_F(EWSCalendarTest, AWindowIsOneCalendarViewSortedByStartWithUndatedEventsFirst)
{
    server.setScript(ReplyScript()
                         .onSoapAction("FindItem", brokenAnswer(), 1)
                         .onSoapAction("FindItem", xmlReply(ewsFixture("FindItemCalendarWeek.xml"))));
    auto client = makeClient();
    // Given in another zone, sent in UTC.
    const QDateTime from = calendarUtc(2026, 3, 1, 22).toTimeZone(QTimeZone(7200));
    const QList<EWSCalendarEvent> events
        = onEWSWorker([&] { return client->fetchCalendarEvents(from, calendarUtc(2026, 3, 8, 22), 300); });

    QStringList ids;
    for (const EWSCalendarEvent &event : events)
        ids.append(event.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("AAMkADundated="), QStringLiteral("AAMkADholiday="),
                                QStringLiteral("AAMkADstandup=")}));

    const QStringList sent = sentBodies("FindItem");
    ASSERT_EQ(sent.size(), 2) << "a read is repeated once after a broken answer";
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{milliseconds(600)});
    EXPECT_EQ(sent[1], QStringLiteral(
                           "<m:FindItem Traversal=\"Shallow\"><m:ItemShape><t:BaseShape>IdOnly</t:BaseShape>"
                           "<t:AdditionalProperties><t:FieldURI FieldURI=\"item:Subject\"/>"
                           "<t:FieldURI FieldURI=\"calendar:Start\"/><t:FieldURI FieldURI=\"calendar:End\"/>"
                           "<t:FieldURI FieldURI=\"calendar:IsAllDayEvent\"/>"
                           "<t:FieldURI FieldURI=\"calendar:Location\"/></t:AdditionalProperties></m:ItemShape>"
                           "<m:CalendarView MaxEntriesReturned=\"300\" StartDate=\"2026-03-01T22:00:00Z\" "
                           "EndDate=\"2026-03-08T22:00:00Z\"/><m:ParentFolderIds>"
                           "<t:DistinguishedFolderId Id=\"calendar\"/></m:ParentFolderIds></m:FindItem>"));
}

TEST_F(EWSCalendarTest, EmptyWindowsSendNothingAndTheEntryLimitIsAtLeastOne)
{
    server.setScript(ReplyScript().onSoapAction("FindItem", xmlReply(ewsFixture("FindItemCalendarWeek.xml"))));
    auto client = makeClient();
    const QDateTime at = calendarUtc(2026, 3, 2, 9);
    EXPECT_TRUE(onEWSWorker([&] { return client->fetchCalendarEvents(at, at, 300); }).isEmpty());
    EXPECT_TRUE(onEWSWorker([&] { return client->fetchCalendarEvents(at, at.addSecs(-60), 300); }).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    for (const int maxCount : {0, -3, 25}) {
        SCOPED_TRACE(maxCount);
        const qsizetype before = server.requests().size();
        onEWSWorker([&] { return client->fetchCalendarEvents(at, at.addDays(1), maxCount); });
        const QString expected = QStringLiteral("MaxEntriesReturned=\"%1\"").arg(std::max(maxCount, 1));
        EXPECT_TRUE(sentBodies("FindItem", before).value(0).contains(expected));
    }
}

TEST_F(EWSCalendarTest, ACutWindowIsReadAgainInHalvesEarlierFirstAndEachEventKeptOnce)
{
    server.setScript(ReplyScript()
                         .onSoapAction("FindItem", xmlReply(ewsFixture("FindItemCalendarCut.xml")), 1)
                         .onSoapAction("FindItem", xmlReply(ewsFixture("FindItemCalendarFirstHalf.xml")), 2)
                         .onSoapAction("FindItem", xmlReply(ewsFixture("FindItemCalendarSecondHalf.xml")), 3));
    auto client = makeClient();
    const QList<EWSCalendarEvent> events = onEWSWorker(
        [&] { return client->fetchCalendarEvents(calendarUtc(2026, 3, 2, 0), calendarUtc(2026, 3, 4, 0), 2); });

    const QStringList sent = sentBodies("FindItem");
    ASSERT_EQ(sent.size(), 3);
    const QStringList windows{
        QStringLiteral("StartDate=\"2026-03-02T00:00:00Z\" EndDate=\"2026-03-04T00:00:00Z\""),
        QStringLiteral("StartDate=\"2026-03-02T00:00:00Z\" EndDate=\"2026-03-03T00:00:00Z\""),
        QStringLiteral("StartDate=\"2026-03-03T00:00:00Z\" EndDate=\"2026-03-04T00:00:00Z\""),
    };
    for (int request = 0; request < 3; ++request) {
        EXPECT_TRUE(sent[request].contains(windows[request])) << sent[request].toStdString();
        EXPECT_TRUE(sent[request].contains(QStringLiteral("MaxEntriesReturned=\"2\"")));
    }

    ASSERT_EQ(events.size(), 3) << "the cut answer's events are dropped; the shared one is kept once";
    EXPECT_EQ(events[0].id, QStringLiteral("AAMkADmorning="));
    EXPECT_EQ(events[1], (EWSCalendarEvent{QStringLiteral("AAMkADovernight="), QStringLiteral("DwAAABYA6"),
                                           QStringLiteral("Overnight release (moved)"), calendarUtc(2026, 3, 2, 23),
                                           calendarUtc(2026, 3, 3, 2), false, QString()}))
        << "the copy from the later half wins";
    EXPECT_EQ(events[2].id, QStringLiteral("AAMkADlunch="));
}

TEST_F(EWSCalendarTest, AWindowStillCutWhenItCannotBeHalvedFailsWhole)
{
    struct Row
    {
        const char *name;
        QDateTime from;
        QDateTime to;
        int requests;
    };
    const QDateTime start = calendarUtc(2026, 3, 2, 9);
    const std::vector<Row> rows{
        // 4 s, 2 s, then 1 s, which is not halved.
        {"one second", start, start.addSecs(4), 3},
        // Each half is still longer than a second after 40 halvings.
        {"forty halvings", start, start.addSecs(qint64(1) << 42), 41},
    };
    server.setScript(ReplyScript().onSoapAction("FindItem", xmlReply(ewsFixture("FindItemCalendarCut.xml"))));
    auto client = makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        const EWSError error = ewsFailure([&] { client->fetchCalendarEvents(row.from, row.to, 300); });
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("Could not parse server response: CalendarView remained truncated for a one-second "
                                 "date window."));
        EXPECT_EQ(server.requests().size() - before, row.requests);
    }
}

TEST_F(EWSCalendarTest, CreatingSendsTimedEventsInUtcAndAllDayEventsWithTheLocalOffset)
{
    server.setScript(ReplyScript().onSoapAction("CreateItem", xmlReply(ewsFixture("CreateItemEventCreated.xml"))));
    auto client = makeClient();
    const MailItemIdentity created = onEWSWorker([&] {
        return client->createCalendarEvent(QStringLiteral("Q&A <draft> \"v2\" it's"),
                                           calendarUtc(2026, 3, 5, 14, 0, 0, 900), calendarUtc(2026, 3, 5, 15),
                                           false, QStringLiteral("Room 4 & 5"), std::nullopt);
    });
    EXPECT_EQ(created, (MailItemIdentity{QStringLiteral("AAMkADnew="), QStringLiteral("DwAAABYAnew")}));

    // Midnight in the account's zone (UTC+01:00), whatever zone the dates come in.
    const QDateTime midnight(QDate(2026, 3, 6), QTime(0, 0), QTimeZone(3600));
    onEWSWorker([&] {
        return client->createCalendarEvent(QStringLiteral("Holiday"), midnight.toUTC(), midnight.addDays(1), true,
                                           QString(), QString());
    });

    const QStringList sent = sentBodies("CreateItem");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QStringLiteral("<m:CreateItem SendMeetingInvitations=\"SendToNone\"><m:Items><t:CalendarItem>"
                                      "<t:Subject>Q&amp;A &lt;draft&gt; &quot;v2&quot; it's</t:Subject>"
                                      "<t:Start>2026-03-05T14:00:00Z</t:Start><t:End>2026-03-05T15:00:00Z</t:End>"
                                      "<t:IsAllDayEvent>false</t:IsAllDayEvent>"
                                      "<t:Location>Room 4 &amp; 5</t:Location>"
                                      "</t:CalendarItem></m:Items></m:CreateItem>"))
        << "no body when none is given";
    EXPECT_EQ(sent[1], QStringLiteral("<m:CreateItem SendMeetingInvitations=\"SendToNone\"><m:Items><t:CalendarItem>"
                                      "<t:Subject>Holiday</t:Subject><t:Body BodyType=\"Text\"></t:Body>"
                                      "<t:Start>2026-03-06T00:00:00+01:00</t:Start>"
                                      "<t:End>2026-03-07T00:00:00+01:00</t:End>"
                                      "<t:IsAllDayEvent>true</t:IsAllDayEvent>"
                                      "</t:CalendarItem></m:Items></m:CreateItem>"))
        << "an empty body is written, an empty location is not";
}

TEST_F(EWSCalendarTest, ACreateIsSentOnceAndNeedsTheNewItem)
{
    server.setScript(ReplyScript()
                         .onSoapAction("CreateItem", xmlReply(ewsFixture("CreateItemEventNoItem.xml")), 1)
                         .onSoapAction("CreateItem", brokenAnswer(), 2));
    auto client = makeClient();
    const auto create = [&] {
        client->createCalendarEvent(QStringLiteral("Review"), calendarUtc(2026, 3, 5, 14), calendarUtc(2026, 3, 5, 15),
                                    false, QString(), std::nullopt);
    };
    EXPECT_EQ(ewsFailure(create).text(), QStringLiteral("The response contained no item id."));
    EXPECT_THROW(onEWSWorker(create), HttpTransportError);
    EXPECT_EQ(sentActions(server), (QList<QByteArray>{"CreateItem", "CreateItem"}))
        << "a lost answer is not sent again";
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(EWSCalendarTest, AnUpdateWritesOnlyTheGivenPartsInOrder)
{
    server.setScript(ReplyScript()
                         .onSoapAction("UpdateItem", xmlReply(ewsFixture("UpdateItemEventUpdated.xml")))
                         .onSoapAction("GetItem", calendarXml("GetItemEventChangeKey.xml", "%CHANGEKEY%", "CK-now")));
    auto client = makeClient();
    const QString id = QStringLiteral("AAMk&standup");

    // Nothing to change: nothing is sent.
    EXPECT_EQ(onEWSWorker([&] {
                  return client->updateCalendarEvent(id, QStringLiteral("CK-1"), std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt);
              }),
              (MailItemIdentity{id, QStringLiteral("CK-1")}));
    EXPECT_TRUE(server.requests().isEmpty());

    const MailItemIdentity updated = onEWSWorker([&] {
        return client->updateCalendarEvent(id, QStringLiteral("CK-1"), QStringLiteral("A <b>"),
                                           QStringLiteral("Room \"4\""),
                                           CalendarEventTimes{calendarUtc(2026, 3, 5, 14), calendarUtc(2026, 3, 5, 15),
                                                              false},
                                           QStringLiteral("Agenda & notes"));
    });
    EXPECT_EQ(updated, (MailItemIdentity{QStringLiteral("AAMkADstandup="), QStringLiteral("DwAAABYA2")}));

    // An empty location is removed; an all-day change carries the offset;
    // without a change key the current one is read first.
    const QDateTime midnight(QDate(2026, 3, 6), QTime(0, 0), QTimeZone(3600));
    onEWSWorker([&] {
        return client->updateCalendarEvent(id, QString(), std::nullopt, QString(),
                                           CalendarEventTimes{midnight, midnight.addDays(1), true}, std::nullopt);
    });
    onEWSWorker([&] {
        return client->updateCalendarEvent(id, QStringLiteral("CK-3"), QString(), std::nullopt, std::nullopt,
                                           std::nullopt);
    });
    EXPECT_EQ(sentActions(server), (QList<QByteArray>{"UpdateItem", "GetItem", "UpdateItem", "UpdateItem"}));

    const QString head = QStringLiteral(
        "<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"AutoResolve\" "
        "SendMeetingInvitationsOrCancellations=\"SendToNone\"><m:ItemChanges><t:ItemChange>");
    const QString tail = QStringLiteral("</t:Updates></t:ItemChange></m:ItemChanges></m:UpdateItem>");
    const QStringList sent = sentBodies("UpdateItem");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0],
              head
                  + QStringLiteral(
                      "<t:ItemId Id=\"AAMk&amp;standup\" ChangeKey=\"CK-1\"/><t:Updates>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"item:Subject\"/>"
                      "<t:CalendarItem><t:Subject>A &lt;b&gt;</t:Subject></t:CalendarItem></t:SetItemField>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"item:Body\"/><t:CalendarItem>"
                      "<t:Body BodyType=\"Text\">Agenda &amp; notes</t:Body></t:CalendarItem></t:SetItemField>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"calendar:Start\"/>"
                      "<t:CalendarItem><t:Start>2026-03-05T14:00:00Z</t:Start></t:CalendarItem></t:SetItemField>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"calendar:End\"/>"
                      "<t:CalendarItem><t:End>2026-03-05T15:00:00Z</t:End></t:CalendarItem></t:SetItemField>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"calendar:IsAllDayEvent\"/>"
                      "<t:CalendarItem><t:IsAllDayEvent>false</t:IsAllDayEvent></t:CalendarItem></t:SetItemField>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"calendar:Location\"/>"
                      "<t:CalendarItem><t:Location>Room &quot;4&quot;</t:Location></t:CalendarItem>"
                      "</t:SetItemField>")
                  + tail);
    EXPECT_EQ(sent[1],
              head
                  + QStringLiteral(
                      "<t:ItemId Id=\"AAMk&amp;standup\" ChangeKey=\"CK-now\"/><t:Updates>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"calendar:Start\"/>"
                      "<t:CalendarItem><t:Start>2026-03-06T00:00:00+01:00</t:Start></t:CalendarItem>"
                      "</t:SetItemField><t:SetItemField><t:FieldURI FieldURI=\"calendar:End\"/>"
                      "<t:CalendarItem><t:End>2026-03-07T00:00:00+01:00</t:End></t:CalendarItem></t:SetItemField>"
                      "<t:SetItemField><t:FieldURI FieldURI=\"calendar:IsAllDayEvent\"/>"
                      "<t:CalendarItem><t:IsAllDayEvent>true</t:IsAllDayEvent></t:CalendarItem></t:SetItemField>"
                      "<t:DeleteItemField><t:FieldURI FieldURI=\"calendar:Location\"/></t:DeleteItemField>")
                  + tail);
    EXPECT_EQ(sent[2], head
                           + QStringLiteral("<t:ItemId Id=\"AAMk&amp;standup\" ChangeKey=\"CK-3\"/><t:Updates>"
                                            "<t:SetItemField><t:FieldURI FieldURI=\"item:Subject\"/>"
                                            "<t:CalendarItem><t:Subject></t:Subject></t:CalendarItem>"
                                            "</t:SetItemField>")
                           + tail)
        << "an empty subject is written as empty";
}

TEST_F(EWSCalendarTest, AStaleChangeKeyIsLookedUpAgainAndTheUpdateTriedOnceMore)
{
    struct Row
    {
        const char *name;
        QByteArray firstCode;
        QByteArray secondCode; // empty: the second attempt succeeds
        QList<QByteArray> actions;
    };
    const std::vector<Row> rows{
        {"stale object", "ErrorStaleObject", "", {"UpdateItem", "GetItem", "UpdateItem"}},
        {"irresolvable conflict", "ErrorIrresolvableConflict", "", {"UpdateItem", "GetItem", "UpdateItem"}},
        {"invalid change key", "ErrorInvalidChangeKey", "", {"UpdateItem", "GetItem", "UpdateItem"}},
        {"stale twice", "ErrorStaleObject", "ErrorStaleObject", {"UpdateItem", "GetItem", "UpdateItem"}},
        {"not stale", "ErrorItemNotFound", "", {"UpdateItem"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        const ScriptedReply second = row.secondCode.isEmpty()
                                         ? xmlReply(ewsFixture("UpdateItemEventUpdated.xml"))
                                         : calendarXml("UpdateItemEventFailed.xml", "%CODE%", row.secondCode);
        server.setScript(ReplyScript()
                             .onSoapAction("UpdateItem", calendarXml("UpdateItemEventFailed.xml", "%CODE%", row.firstCode), 1)
                             .onSoapAction("UpdateItem", second, 2)
                             .onSoapAction("GetItem", calendarXml("GetItemEventChangeKey.xml", "%CHANGEKEY%", "CK-fresh")));
        auto client = makeClient();
        const auto update = [&] {
            return client->updateCalendarEvent(QStringLiteral("AAMkADstandup="), QStringLiteral("CK-old"),
                                               QStringLiteral("Renamed"), std::nullopt, std::nullopt, std::nullopt);
        };
        if (row.actions.size() == 3 && row.secondCode.isEmpty()) {
            EXPECT_EQ(onEWSWorker(update),
                      (MailItemIdentity{QStringLiteral("AAMkADstandup="), QStringLiteral("DwAAABYA2")}));
        } else {
            const EWSError error = ewsFailure([&] { update(); });
            EXPECT_EQ(error.code(), QString::fromLatin1(row.secondCode.isEmpty() ? row.firstCode : row.secondCode));
        }
        EXPECT_EQ(sentActions(server, before), row.actions);
        const QStringList sent = sentBodies("UpdateItem", before);
        EXPECT_TRUE(sent.value(0).contains(QStringLiteral("ChangeKey=\"CK-old\"")));
        if (sent.size() > 1) {
            EXPECT_TRUE(sent[1].contains(QStringLiteral("ChangeKey=\"CK-fresh\"")));
        }
    }
}

TEST_F(EWSCalendarTest, DeletingMovesToDeletedItemsAndAMissingEventCountsAsDeleted)
{
    struct Row
    {
        const char *name;
        ScriptedReply answer;
        std::optional<QString> failure; // the response code thrown
    };
    const std::vector<Row> rows{
        {"deleted", xmlReply(ewsFixture("DeleteItemEventDeleted.xml")), std::nullopt},
        {"already gone", calendarXml("DeleteItemEventFailed.xml", "%CODE%", "ErrorItemNotFound"), std::nullopt},
        {"refused", calendarXml("DeleteItemEventFailed.xml", "%CODE%", "ErrorAccessDenied"),
         QStringLiteral("ErrorAccessDenied")},
        {"no status", xmlReply("<Envelope/>"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        server.setScript(ReplyScript().onSoapAction("DeleteItem", row.answer));
        auto client = makeClient();
        const auto remove = [&] { client->deleteCalendarEvent(QStringLiteral("AAMk\"holiday\"")); };
        if (!row.failure) {
            EXPECT_NO_THROW(onEWSWorker(remove));
        } else {
            const EWSError error = ewsFailure(remove);
            EXPECT_EQ(error.code(), *row.failure);
            EXPECT_EQ(error.kind(),
                      row.failure->isEmpty() ? EWSError::Kind::parseFailure : EWSError::Kind::responseError);
        }
        EXPECT_EQ(sentBodies("DeleteItem", before),
                  QStringList{QStringLiteral("<m:DeleteItem DeleteType=\"MoveToDeletedItems\" "
                                             "SendMeetingCancellations=\"SendToNone\"><m:ItemIds>"
                                             "<t:ItemId Id=\"AAMk&quot;holiday&quot;\"/></m:ItemIds></m:DeleteItem>")});
    }

    server.setScript(ReplyScript().onSoapAction("DeleteItem", brokenAnswer()));
    auto client = makeClient();
    const qsizetype before = server.requests().size();
    EXPECT_THROW(onEWSWorker([&] { client->deleteCalendarEvent(QStringLiteral("e1")); }), HttpTransportError);
    EXPECT_EQ(server.requests().size() - before, 1) << "a delete is never repeated";
}

TEST_F(EWSCalendarTest, EveryCalendarAndMeetingWriteIsChargedToTheWriteBudget)
{
    server.setScript(ReplyScript()
                         .onSoapAction("CreateItem", xmlReply(ewsFixture("CreateItemEventCreated.xml")))
                         .onSoapAction("UpdateItem", xmlReply(ewsFixture("UpdateItemEventUpdated.xml")))
                         .onSoapAction("DeleteItem", xmlReply(ewsFixture("DeleteItemEventDeleted.xml")))
                         .onSoapAction("GetItem", calendarXml("GetItemEventChangeKey.xml", "%CHANGEKEY%", "CK-1")));
    auto client = makeClient();
    const QDateTime at = calendarUtc(2026, 3, 5, 14);
    const std::vector<std::function<void()>> writes{
        [&] { client->createCalendarEvent(QStringLiteral("A"), at, at.addSecs(3600), false, QString(), std::nullopt); },
        [&] {
            client->updateCalendarEvent(QStringLiteral("e1"), QStringLiteral("CK-1"), QStringLiteral("B"),
                                        std::nullopt, std::nullopt, std::nullopt);
        },
        [&] { client->deleteCalendarEvent(QStringLiteral("e1")); },
        [&] { client->respondToMeetingRequest(QStringLiteral("m1"), MeetingRSVP::accept); },
        [&] { client->removeCancelledMeeting(QStringLiteral("m1")); },
    };
    onEWSWorker([&] {
        for (int write = 0; write < EWSMutationBudget::limit; ++write)
            writes[write % writes.size()]();
    });
    const qsizetype before = server.requests().size();
    for (const std::function<void()> &write : writes) {
        const EWSError refused = ewsFailure(write);
        EXPECT_EQ(refused.kind(), EWSError::Kind::mutationLimitExceeded);
    }
    for (const QByteArray &action : sentActions(server, before))
        EXPECT_EQ(action, QByteArray("GetItem")) << "only the reads before a refused write went out";
}

} // namespace
