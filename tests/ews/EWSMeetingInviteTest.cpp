#include "ews/MeetingInviteParser.h"
#include "platform/HttpTransport.h"

#include "EWSCalendarTestSupport.h"

namespace {

QDateTime meetingUtc(int day, int hour, int minute = 0, int msec = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, 0, msec), Qt::UTC);
}

// A GetItem answer with `code` and, inside one item, `properties`.
QByteArray meetingAnswer(const QByteArray &code, const QByteArray &properties, const QByteArray &message = {})
{
    return "<Envelope><GetItemResponseMessage><MessageText>" + message + "</MessageText><ResponseCode>" + code
           + "</ResponseCode><Items><MeetingRequest><ItemId Id=\"m1\"/>" + properties
           + "</MeetingRequest></Items></GetItemResponseMessage></Envelope>";
}

// The CreateItem body of a response object, as sent.
QString meetingResponseObject(const QString &element, const QString &reference)
{
    return QStringLiteral("<m:CreateItem MessageDisposition=\"SendAndSaveCopy\"><m:SavedItemFolderId>"
                          "<t:DistinguishedFolderId Id=\"sentitems\"/></m:SavedItemFolderId><m:Items><t:%1>"
                          "<t:ReferenceItemId %2/></t:%1></m:Items></m:CreateItem>")
        .arg(element, reference);
}

class EWSMeetingInviteTest : public EWSCalendarClientTest
{
};

TEST(EWSMeetingInviteParsing, TheMeetingDetailsAreReadWhereverTheyStand)
{
    EXPECT_EQ(MeetingInviteParser::parse(ewsFixture("GetItemMeetingRequest.xml")),
              (EWSMeetingInvite{meetingUtc(5, 14), meetingUtc(5, 15, 30, 500), QStringLiteral("Board room <2>"), false,
                                QStringLiteral("AAMkADcalendar&1="), QStringLiteral("NoResponseReceived")}));

    struct Row
    {
        const char *name;
        QByteArray answer;
        EWSMeetingInvite invite;
    };
    const std::vector<Row> rows{
        {"a message without meeting properties", ewsFixture("GetItemMeetingPlainMessage.xml"), EWSMeetingInvite{}},
        {"an error code beside a start", meetingAnswer("ErrorInternalServerError", "<Start>2026-03-05T14:00:00Z</Start>"),
         EWSMeetingInvite{meetingUtc(5, 14), std::nullopt, QString(), false, std::nullopt, QString()}},
        {"a start that is no date still marks the item",
         meetingAnswer("ErrorInternalServerError", "<Start>next week</Start><IsAllDayEvent>TRUE</IsAllDayEvent>"),
         EWSMeetingInvite{std::nullopt, std::nullopt, QString(), true, std::nullopt, QString()}},
        {"a calendar item without an identifier",
         meetingAnswer("NoError", "<AssociatedCalendarItemId ChangeKey=\"ck\"/><ResponseType> Accept </ResponseType>"),
         EWSMeetingInvite{std::nullopt, std::nullopt, QString(), false, std::nullopt, QStringLiteral("Accept")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MeetingInviteParser::parse(row.answer), row.invite);
    }
}

TEST(EWSMeetingInviteParsing, AnErrorWithoutAnItemIsThrown)
{
    struct Row
    {
        const char *name;
        QByteArray answer;
        EWSError::Kind kind;
        QString description;
    };
    const std::vector<Row> rows{
        {"not found", ewsFixture("GetItemMeetingFailed.xml"), EWSError::Kind::responseError,
         QStringLiteral("EWS error ErrorItemNotFound: The specified object was not found in the store.")},
        {"without a message", "<R><ResponseCode>ErrorAccessDenied</ResponseCode><Location>x</Location></R>",
         EWSError::Kind::responseError, QStringLiteral("EWS error ErrorAccessDenied: No details provided.")},
        {"unreadable", "<R><Start>2026-03-05T14:00:00Z</Start>", EWSError::Kind::parseFailure, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            MeetingInviteParser::parse(row.answer);
            ADD_FAILURE() << "expected an error";
        } catch (const EWSError &error) {
            EXPECT_EQ(error.kind(), row.kind);
            if (!row.description.isEmpty()) {
                EXPECT_EQ(error.errorDescription(), row.description);
            }
        }
    }
}

TEST_F(EWSMeetingInviteTest, AnInvitationIsReadWithOneGetItem)
{
    server.setScript(ReplyScript().onSoapAction("GetItem", xmlReply(ewsFixture("GetItemMeetingRequest.xml"))));
    auto client = makeClient();
    const EWSMeetingInvite invite = onEWSWorker([&] { return client->fetchMeetingInvite(QStringLiteral("AAMk<inv>")); });
    EXPECT_EQ(invite.associatedCalendarItemId, QStringLiteral("AAMkADcalendar&1="));
    EXPECT_EQ(invite.start, meetingUtc(5, 14));
    EXPECT_EQ(sentBodies("GetItem"),
              QStringList{QStringLiteral(
                  "<m:GetItem><m:ItemShape><t:BaseShape>IdOnly</t:BaseShape><t:AdditionalProperties>"
                  "<t:FieldURI FieldURI=\"calendar:Start\"/><t:FieldURI FieldURI=\"calendar:End\"/>"
                  "<t:FieldURI FieldURI=\"calendar:Location\"/><t:FieldURI FieldURI=\"calendar:IsAllDayEvent\"/>"
                  "<t:FieldURI FieldURI=\"meeting:AssociatedCalendarItemId\"/>"
                  "<t:FieldURI FieldURI=\"meeting:ResponseType\"/></t:AdditionalProperties></m:ItemShape>"
                  "<m:ItemIds><t:ItemId Id=\"AAMk&lt;inv&gt;\"/></m:ItemIds></m:GetItem>")});
}

TEST_F(EWSMeetingInviteTest, EachAnswerIsAResponseObjectWithTheLookedUpChangeKey)
{
    struct Row
    {
        const char *name;
        std::function<void(EWSClient &)> answer;
        QString element;
    };
    const QString id = QStringLiteral("AAMk&invite");
    const std::vector<Row> rows{
        {"accept", [&](EWSClient &client) { client.respondToMeetingRequest(id, MeetingRSVP::accept); },
         QStringLiteral("AcceptItem")},
        {"tentative", [&](EWSClient &client) { client.respondToMeetingRequest(id, MeetingRSVP::tentative); },
         QStringLiteral("TentativelyAcceptItem")},
        {"decline", [&](EWSClient &client) { client.respondToMeetingRequest(id, MeetingRSVP::decline); },
         QStringLiteral("DeclineItem")},
        {"remove", [&](EWSClient &client) { client.removeCancelledMeeting(id); }, QStringLiteral("RemoveItem")},
    };
    server.setScript(ReplyScript()
                         .onSoapAction("GetItem", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK&amp;1"))
                         .onSoapAction("CreateItem", xmlReply(ewsFixture("CreateItemMeetingResponseSent.xml"))));
    auto client = makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        EXPECT_NO_THROW(onEWSWorker([&] { row.answer(*client); }));
        EXPECT_EQ(sentActions(server, before), (QList<QByteArray>{"GetItem", "CreateItem"}));
        EXPECT_TRUE(sentBodies("GetItem", before).value(0).contains(QStringLiteral("<t:ItemId Id=\"AAMk&amp;invite\"/>")));
        EXPECT_EQ(sentBodies("CreateItem", before),
                  QStringList{meetingResponseObject(row.element,
                                                    QStringLiteral("Id=\"AAMk&amp;invite\" ChangeKey=\"CK&amp;1\""))});
    }

    // A message without a change key is answered without the attribute.
    server.setScript(ReplyScript()
                         .onSoapAction("GetItem", xmlReply(ewsFixture("GetItemMeetingPlainMessage.xml")
                                                               .replace(" ChangeKey=\"CQAAABYAplain\"", "")))
                         .onSoapAction("CreateItem", xmlReply(ewsFixture("CreateItemMeetingResponseSent.xml"))));
    const qsizetype before = server.requests().size();
    onEWSWorker([&] { client->respondToMeetingRequest(QStringLiteral("m1"), MeetingRSVP::accept); });
    EXPECT_EQ(sentBodies("CreateItem", before),
              QStringList{meetingResponseObject(QStringLiteral("AcceptItem"), QStringLiteral("Id=\"m1\""))});
}

TEST_F(EWSMeetingInviteTest, AStaleKeyIsRepairedOnceAndAMissingMessageCountsAsAnsweredOnlyAtFirst)
{
    const ScriptedReply sent = xmlReply(ewsFixture("CreateItemMeetingResponseSent.xml"));
    const auto refused = [](const QByteArray &code) {
        return calendarXml("CreateItemMeetingResponseFailed.xml", "%CODE%", code);
    };
    const ScriptedReply notFound = xmlReply(ewsFixture("GetItemMeetingFailed.xml"));
    struct Row
    {
        const char *name;
        ScriptedReply firstLookup;
        ScriptedReply firstAnswer;
        ScriptedReply secondAnswer;
        QList<QByteArray> actions;
        QString thrownCode; // empty: the answer succeeds
    };
    const std::vector<Row> rows{
        {"stale, then sent", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-old"),
         refused("ErrorIrresolvableConflict"), sent, {"GetItem", "CreateItem", "GetItem", "CreateItem"}, QString()},
        {"stale twice", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-old"),
         refused("ErrorStaleObject"), refused("ErrorInvalidChangeKey"),
         {"GetItem", "CreateItem", "GetItem", "CreateItem"}, QStringLiteral("ErrorInvalidChangeKey")},
        {"stale, then gone", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-old"),
         refused("ErrorStaleObject"), refused("ErrorItemNotFound"),
         {"GetItem", "CreateItem", "GetItem", "CreateItem"}, QStringLiteral("ErrorItemNotFound")},
        {"gone at the lookup", notFound, sent, sent, {"GetItem"}, QString()},
        {"gone at the answer", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-old"),
         refused("ErrorItemNotFound"), sent, {"GetItem", "CreateItem"}, QString()},
        {"refused otherwise", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-old"),
         refused("ErrorAccessDenied"), sent, {"GetItem", "CreateItem"}, QStringLiteral("ErrorAccessDenied")},
    };
    auto client = makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        server.setScript(ReplyScript()
                             .onSoapAction("GetItem", row.firstLookup, 1)
                             .onSoapAction("GetItem", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-new"), 2)
                             .onSoapAction("CreateItem", row.firstAnswer, 1)
                             .onSoapAction("CreateItem", row.secondAnswer, 2));
        const auto answer = [&] { client->respondToMeetingRequest(QStringLiteral("m1"), MeetingRSVP::decline); };
        if (row.thrownCode.isEmpty()) {
            EXPECT_NO_THROW(onEWSWorker(answer));
        } else {
            EXPECT_EQ(ewsFailure(answer).code(), row.thrownCode);
        }
        EXPECT_EQ(sentActions(server, before), row.actions);
        const QStringList answers = sentBodies("CreateItem", before);
        if (answers.size() == 2) {
            EXPECT_TRUE(answers[0].contains(QStringLiteral("ChangeKey=\"CK-old\"")));
            EXPECT_TRUE(answers[1].contains(QStringLiteral("ChangeKey=\"CK-new\"")));
        }
    }
}

TEST_F(EWSMeetingInviteTest, AResponseObjectWhoseAnswerWasLostIsNotSentAgain)
{
    server.setScript(ReplyScript()
                         .onSoapAction("GetItem", calendarXml("GetItemMeetingChangeKey.xml", "%CHANGEKEY%", "CK-1"))
                         .onSoapAction("CreateItem", brokenAnswer()));
    auto client = makeClient();
    EXPECT_THROW(onEWSWorker([&] { client->removeCancelledMeeting(QStringLiteral("m1")); }), HttpTransportError);
    EXPECT_EQ(sentActions(server), (QList<QByteArray>{"GetItem", "CreateItem"}));
    EXPECT_TRUE(clock->sleeps().empty());
}

} // namespace
