#include "ews/EWSSyncFolderItems.h"
#include "ews/SyncFolderItemsParser.h"

#include "EWSLoopbackTest.h"

#include <QTimeZone>

namespace {

const QString kSyncOperationIdFieldXML = QStringLiteral(
    "<t:ExtendedFieldURI DistinguishedPropertySetId=\"PublicStrings\" PropertyName=\"QuorvexOperationId\" "
    "PropertyType=\"String\"/>");

QDateTime syncUtc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), QTimeZone::utc());
}

// An answer of one page whose changes are `changes` (elements of the types
// namespace, t:), with `status` before them.
QByteArray syncItemsAnswer(const QByteArray &changes,
                           const QByteArray &status = "<m:ResponseCode>NoError</m:ResponseCode>\n"
                                                      "<m:SyncState>state-1</m:SyncState>\n"
                                                      "<m:IncludesLastItemInRange>true</m:IncludesLastItemInRange>\n")
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:SyncFolderItemsResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages><m:SyncFolderItemsResponseMessage ResponseClass="Success">
)" + status
           + "<m:Changes>\n" + changes + R"(</m:Changes>
</m:SyncFolderItemsResponseMessage></m:ResponseMessages></m:SyncFolderItemsResponse></s:Body></s:Envelope>)";
}

// Compares every field, so that a failure names the field that differs.
void expectSyncChange(const SyncChange &actual, const SyncChange &expected)
{
    SCOPED_TRACE(expected.itemId.toStdString());
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.itemId, expected.itemId);
    EXPECT_EQ(actual.changeKey, expected.changeKey);
    EXPECT_EQ(actual.subject, expected.subject);
    EXPECT_EQ(actual.fromName, expected.fromName);
    EXPECT_EQ(actual.fromEmail, expected.fromEmail);
    EXPECT_EQ(actual.dateReceived, expected.dateReceived);
    EXPECT_EQ(actual.isRead, expected.isRead);
    EXPECT_EQ(actual.hasAttachments, expected.hasAttachments);
    EXPECT_EQ(actual.conversationId, expected.conversationId);
    EXPECT_EQ(actual.internetMessageId, expected.internetMessageId);
    EXPECT_EQ(actual.dateSent, expected.dateSent);
    EXPECT_EQ(actual.quorvexOperationId, expected.quorvexOperationId);
}

SyncChange syncChange(SyncChangeKind kind, const QString &itemId, const QString &changeKey)
{
    SyncChange change;
    change.kind = kind;
    change.itemId = itemId;
    change.changeKey = changeKey;
    return change;
}

EWSError syncParseError(const QByteArray &answer)
{
    return thrownEWSError([&] { SyncFolderItemsParser::parse(answer); });
}

// --- Request ---------------------------------------------------------------

TEST(EWSItemSyncRequest, AsksForTheListPropertiesOfEachItemInOrder)
{
    const QString expected = QStringLiteral("<m:SyncFolderItems>\n"
                                            "  <m:ItemShape>\n"
                                            "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                                            "    <t:AdditionalProperties>\n"
                                            "      <t:FieldURI FieldURI=\"item:Subject\"/>\n"
                                            "      <t:FieldURI FieldURI=\"item:DateTimeReceived\"/>\n"
                                            "      <t:FieldURI FieldURI=\"item:DateTimeSent\"/>\n"
                                            "      <t:FieldURI FieldURI=\"item:HasAttachments\"/>\n"
                                            "      <t:FieldURI FieldURI=\"item:ConversationId\"/>\n"
                                            "      <t:FieldURI FieldURI=\"message:InternetMessageId\"/>\n"
                                            "      <t:FieldURI FieldURI=\"message:From\"/>\n"
                                            "      <t:FieldURI FieldURI=\"message:IsRead\"/>\n"
                                            "      ")
                             + kSyncOperationIdFieldXML
                             + QStringLiteral("\n"
                                              "    </t:AdditionalProperties>\n"
                                              "  </m:ItemShape>\n"
                                              "  <m:SyncFolderId><t:DistinguishedFolderId Id=\"inbox\"/></m:SyncFolderId>\n"
                                              "  <m:SyncState>H4sI==</m:SyncState>\n"
                                              "  <m:MaxChangesReturned>512</m:MaxChangesReturned>\n"
                                              "</m:SyncFolderItems>");
    EXPECT_EQ(EWSClient::makeSyncFolderItemsRequest(MailFolderRef::distinguished(QStringLiteral("inbox")),
                                                    QStringLiteral("H4sI=="), 512),
              expected);
}

TEST(EWSItemSyncRequest, StateFolderAndLimitAreSentAsGivenAndEscaped)
{
    struct Row
    {
        const char *name;
        MailFolderRef folder;
        std::optional<QString> state;
        int maxChanges;
        QString folderElement;
        std::optional<QString> stateElement; // none: no SyncState element at all
        QString limitElement;
    };
    const std::vector<Row> rows{
        {"no state", MailFolderRef::distinguished(QStringLiteral("inbox")), std::nullopt, 512,
         QStringLiteral("<t:DistinguishedFolderId Id=\"inbox\"/>"), std::nullopt,
         QStringLiteral("<m:MaxChangesReturned>512</m:MaxChangesReturned>")},
        {"empty state", MailFolderRef::folderId(QStringLiteral("AQMk=")), QString(), 1,
         QStringLiteral("<t:FolderId Id=\"AQMk=\"/>"), QStringLiteral("<m:SyncState></m:SyncState>"),
         QStringLiteral("<m:MaxChangesReturned>1</m:MaxChangesReturned>")},
        {"markup in state and folder", MailFolderRef::folderId(QStringLiteral("a&b\"c")),
         QStringLiteral("s&t<a>t\"e&amp;"), 0, QStringLiteral("<t:FolderId Id=\"a&amp;b&quot;c\"/>"),
         QStringLiteral("<m:SyncState>s&amp;t&lt;a&gt;t&quot;e&amp;amp;</m:SyncState>"),
         QStringLiteral("<m:MaxChangesReturned>0</m:MaxChangesReturned>")},
        {"no bound on the limit", MailFolderRef::distinguished(QStringLiteral("sentitems")), QStringLiteral("x"),
         100000, QStringLiteral("<t:DistinguishedFolderId Id=\"sentitems\"/>"),
         QStringLiteral("<m:SyncState>x</m:SyncState>"),
         QStringLiteral("<m:MaxChangesReturned>100000</m:MaxChangesReturned>")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString body = EWSSyncFolderItems::requestBody(row.folder, row.state, row.maxChanges);
        EXPECT_TRUE(body.contains(QStringLiteral("<m:SyncFolderId>") + row.folderElement
                                  + QStringLiteral("</m:SyncFolderId>")))
            << body.toStdString();
        if (row.stateElement)
            EXPECT_TRUE(body.contains(*row.stateElement)) << body.toStdString();
        else
            EXPECT_FALSE(body.contains(QStringLiteral("SyncState"))) << body.toStdString();
        EXPECT_TRUE(body.contains(row.limitElement)) << body.toStdString();
        EXPECT_FALSE(body.contains(QStringLiteral("Ignore")) || body.contains(QStringLiteral("SyncScope")));
    }
}

// --- Parser ----------------------------------------------------------------

TEST(EWSItemSyncParser, AFirstPageCarriesEveryListPropertyAndTheStateAsTheServerWroteIt)
{
    const SyncFolderResult page = SyncFolderItemsParser::parse(ewsFixture("SyncFolderItemsFirstPage.xml"));
    EXPECT_EQ(page.syncState, QStringLiteral("H4sIAAAAAAAEAO29B2AcSZ&page=1<inbox>"));
    EXPECT_FALSE(page.includesLastItem);
    EXPECT_FALSE(page.startsReplacementSnapshot);
    EXPECT_EQ(page.droppedChangeCount, 0);
    ASSERT_EQ(page.changes.size(), 2);

    SyncChange first = syncChange(SyncChangeKind::create, QStringLiteral("AAMkAGI2-msg-1"),
                                  QStringLiteral("CQAAABYAAAD1"));
    first.subject = QStringLiteral("Quarterly figures & plans");
    first.fromName = QStringLiteral("Grace Hopper");
    first.fromEmail = QStringLiteral("grace@example.org");
    first.dateReceived = syncUtc(2026, 3, 1, 7, 15, 30, 125);
    first.isRead = false;
    first.hasAttachments = true;
    first.conversationId = QStringLiteral("AAQkAGI2-conv-1");
    first.internetMessageId = QStringLiteral("<cafe.1@example.org>");
    first.dateSent = syncUtc(2026, 3, 1, 7, 14, 59);
    first.quorvexOperationId = QStringLiteral("6F1C2B9E-0D4A-4C55-9E0B-8A2F3D4C5B6A");
    expectSyncChange(page.changes[0], first);

    SyncChange second = syncChange(SyncChangeKind::create, QStringLiteral("AAMkAGI2-msg-2"),
                                   QStringLiteral("CQAAABYAAAD2"));
    second.subject = QStringLiteral("Lunch?");
    second.fromName = QStringLiteral("Alan Turing");
    second.fromEmail = QStringLiteral("alan@example.org");
    second.dateReceived = syncUtc(2026, 3, 1, 9, 0, 0);
    second.isRead = true;
    second.conversationId = QStringLiteral("AAQkAGI2-conv-2");
    expectSyncChange(page.changes[1], second);
}

TEST(EWSItemSyncParser, EachKindOfChangeDescribesOnlyItsOwnItem)
{
    const SyncFolderResult page = SyncFolderItemsParser::parse(ewsFixture("SyncFolderItemsMixedChanges.xml"));
    EXPECT_EQ(page.syncState, QStringLiteral("H4sIAAAAAAAEAO29B2AcSZ-mixed"));
    EXPECT_FALSE(page.includesLastItem) << "the answer does not say it is the last page";
    ASSERT_EQ(page.changes.size(), 6);

    // The attached message's identifier, subject, date and sender are not
    // the change's; neither is the Sender's name, nor another program's
    // property. A date in another order reads as none; "1" is not true.
    SyncChange forwarded = syncChange(SyncChangeKind::create, QStringLiteral("AAMkAGI2-msg-10"),
                                      QStringLiteral("CQAAABYAAAE0"));
    forwarded.subject = QStringLiteral("Forwarded contract");
    forwarded.hasAttachments = true;
    expectSyncChange(page.changes[0], forwarded);

    // The series keeps its own identifier, not that of an occurrence.
    SyncChange series = syncChange(SyncChangeKind::update, QStringLiteral("AAMkAGI2-series-1"),
                                   QStringLiteral("DwAAABYAAAF1"));
    series.subject = QStringLiteral("Weekly planning");
    expectSyncChange(page.changes[1], series);

    SyncChange invite = syncChange(SyncChangeKind::create, QStringLiteral("AAMkAGI2-invite-1"),
                                   QStringLiteral("CwAAABYAAAG1"));
    invite.subject = QStringLiteral("Invitation: design review");
    invite.fromName = QStringLiteral("Barbara Liskov");
    invite.fromEmail = QStringLiteral("barbara@example.org");
    invite.dateReceived = syncUtc(2026, 3, 1, 16, 30, 0);
    invite.conversationId = QStringLiteral("AAQkAGI2-conv-9");
    invite.internetMessageId = QStringLiteral("<invite.9@example.org>");
    expectSyncChange(page.changes[2], invite);

    expectSyncChange(page.changes[3], syncChange(SyncChangeKind::delete_, QStringLiteral("AAMkAGI2-msg-3"),
                                                 QStringLiteral("CQAAABYAAAD3")));
    expectSyncChange(page.changes[4], syncChange(SyncChangeKind::readFlagChange, QStringLiteral("AAMkAGI2-msg-4"),
                                                 QStringLiteral("CQAAABYAAAD4")));
    SyncChange markedRead = syncChange(SyncChangeKind::readFlagChange, QStringLiteral("AAMkAGI2-msg-5"),
                                       QStringLiteral("CQAAABYAAAD5"));
    markedRead.isRead = true;
    expectSyncChange(page.changes[5], markedRead);
}

TEST(EWSItemSyncParser, ChangesWithoutAnIdentifierAreCountedAndTheRestOfThePageStands)
{
    const SyncFolderResult page = SyncFolderItemsParser::parse(ewsFixture("SyncFolderItemsWithoutItemId.xml"));
    EXPECT_EQ(page.droppedChangeCount, 2) << "an ItemId without Id, and no ItemId at all";
    EXPECT_EQ(page.syncState, QStringLiteral("H4sIAAAAAAAEAO29B2AcSZ-after-gap"));
    EXPECT_TRUE(page.includesLastItem);
    ASSERT_EQ(page.changes.size(), 2);
    SyncChange kept = syncChange(SyncChangeKind::create, QStringLiteral("AAMkAGI2-msg-7"),
                                 QStringLiteral("CQAAABYAAAD7"));
    kept.subject = QStringLiteral("Kept");
    expectSyncChange(page.changes[0], kept);
    // An empty Id is still an identifier.
    expectSyncChange(page.changes[1], syncChange(SyncChangeKind::delete_, QString(), QString()));
}

TEST(EWSItemSyncParser, DatesAreInternetDateTimesWithOrWithoutFractionsAndAZone)
{
    struct Row
    {
        const char *text;
        std::optional<QDateTime> expected;
    };
    const std::vector<Row> rows{
        {"2026-03-01T08:15:30.125+01:00", syncUtc(2026, 3, 1, 7, 15, 30, 125)},
        {"2026-03-01T08:15:30.1Z", syncUtc(2026, 3, 1, 8, 15, 30, 100)},
        {"2026-03-01T08:15:30.1234567Z", syncUtc(2026, 3, 1, 8, 15, 30, 123)},
        {"2026-03-01T08:15:30Z", syncUtc(2026, 3, 1, 8, 15, 30)},
        {"2026-03-01T00:30:00-02:30", syncUtc(2026, 3, 1, 3, 0, 0)},
        {" 2026-03-01T08:15:30Z\n", syncUtc(2026, 3, 1, 8, 15, 30)},
        {"2026-03-01T08:15:30", std::nullopt},      // no zone: whose local time?
        {"2026-03-01 08:15:30Z", std::nullopt},     // no T
        {"2026-03-01T08:15:30+0100", std::nullopt}, // offset without colon
        {"2026-03-01T08:15Z", std::nullopt},        // no seconds
        {"2026-02-30T08:15:30Z", std::nullopt},     // no such day
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"01.03.2026", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const QByteArray change = QByteArray("<t:Create><t:Message><t:ItemId Id=\"m\"/>"
                                             "<t:DateTimeReceived>")
                                  + row.text
                                  + "</t:DateTimeReceived><t:DateTimeSent>" + row.text
                                  + "</t:DateTimeSent></t:Message></t:Create>";
        const SyncFolderResult page = SyncFolderItemsParser::parse(syncItemsAnswer(change));
        ASSERT_EQ(page.changes.size(), 1) << "an unreadable date still gives the change";
        EXPECT_EQ(page.changes[0].dateReceived, row.expected);
        EXPECT_EQ(page.changes[0].dateSent, row.expected);
    }
}

TEST(EWSItemSyncParser, FlagsAreTrueOnlyForTheWordTrue)
{
    struct Row
    {
        const char *text;
        bool expected;
    };
    const std::vector<Row> rows{{"true", true}, {"TRUE", true}, {"\n  True ", true}, {"1", false},
                                {"false", false}, {"", false},  {"yes", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const QByteArray change = QByteArray("<t:Create><t:Message><t:ItemId Id=\"m\"/><t:HasAttachments>")
                                  + row.text + "</t:HasAttachments><t:IsRead>" + row.text
                                  + "</t:IsRead></t:Message></t:Create>";
        const QByteArray status = QByteArray("<m:ResponseCode>NoError</m:ResponseCode><m:SyncState>s</m:SyncState>"
                                             "<m:IncludesLastItemInRange>")
                                  + row.text + "</m:IncludesLastItemInRange>";
        const SyncFolderResult page = SyncFolderItemsParser::parse(syncItemsAnswer(change, status));
        ASSERT_EQ(page.changes.size(), 1);
        EXPECT_EQ(page.changes[0].isRead, row.expected);
        EXPECT_EQ(page.changes[0].hasAttachments, row.expected);
        EXPECT_EQ(page.includesLastItem, row.expected);
    }
}

TEST(EWSItemSyncParser, UnusableAnswersFailWithTheirOwnSentence)
{
    struct Row
    {
        const char *name;
        QByteArray answer;
        EWSError::Kind kind;
        QString code;
        QString text;
    };
    const QByteArray oneChange = "<t:Create><t:Message><t:ItemId Id=\"m\"/></t:Message></t:Create>";
    const std::vector<Row> rows{
        {"invalid state", ewsFixture("SyncFolderItemsInvalidSyncState.xml"), EWSError::Kind::responseError,
         QStringLiteral("ErrorInvalidSyncStateData"),
         QStringLiteral("Synchronization state data is corrupt or otherwise invalid.")},
        {"error without message",
         syncItemsAnswer(oneChange, "<m:ResponseCode>ErrorFolderNotFound</m:ResponseCode>"),
         EWSError::Kind::responseError, QStringLiteral("ErrorFolderNotFound"),
         QStringLiteral("No details provided.")},
        {"no state", syncItemsAnswer(oneChange, "<m:ResponseCode>NoError</m:ResponseCode>"),
         EWSError::Kind::parseFailure, QString(), QStringLiteral("SyncFolderItems response contained no SyncState.")},
        {"cut short", syncItemsAnswer(oneChange).left(400), EWSError::Kind::parseFailure, QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EWSError error = syncParseError(row.answer);
        EXPECT_EQ(error.kind(), row.kind);
        EXPECT_EQ(error.code(), row.code);
        if (!row.text.isEmpty())
            EXPECT_EQ(error.text(), row.text);
        else
            EXPECT_FALSE(error.text().isEmpty()) << "the XML reader's description";
    }
}

// --- Client over the loopback server ----------------------------------------

// Clients of the stand-in speak Exchange 2010 SP2.
class EWSItemSyncTest : public EWSLoopbackTest
{
protected:
    EWSItemSyncTest()
        : EWSLoopbackTest(QStringLiteral("Exchange2010_SP2"))
    {
    }

    // The request bodies the server received, in order.
    QList<QByteArray> syncRequestBodies() const
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest &request : server.requests()) {
            EXPECT_EQ(request.header("SOAPAction"),
                      QByteArray("\"http://schemas.microsoft.com/exchange/services/2006/messages/SyncFolderItems\""));
            bodies.append(request.body);
        }
        return bodies;
    }

    const MailFolderRef inbox = MailFolderRef::distinguished(QStringLiteral("inbox"));
};

TEST_F(EWSItemSyncTest, AFolderIsReadPageByPageWithTheStateOfThePageBefore)
{
    server.setScript(ReplyScript()
                         .onSoapAction("SyncFolderItems", xmlReply(ewsFixture("SyncFolderItemsFirstPage.xml")), 1)
                         .onSoapAction("SyncFolderItems", xmlReply(ewsFixture("SyncFolderItemsLastPage.xml")), 2));
    auto client = makeClient();
    MailTransport &transport = *client;

    const SyncFolderResult first = onEWSWorker([&] { return transport.syncItems(inbox, std::nullopt); });
    EXPECT_FALSE(first.includesLastItem);
    EXPECT_EQ(first.changes.size(), 2);
    const SyncFolderResult last = onEWSWorker([&] { return client->syncItems(inbox, first.syncState, 50); });
    EXPECT_TRUE(last.includesLastItem);
    EXPECT_EQ(last.syncState, QStringLiteral("H4sIAAAAAAAEAO29B2AcSZ-page-2"));
    ASSERT_EQ(last.changes.size(), 1);
    EXPECT_EQ(last.changes[0].kind, SyncChangeKind::delete_);
    EXPECT_FALSE(first.startsReplacementSnapshot || last.startsReplacementSnapshot);

    const QList<QByteArray> bodies = syncRequestBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_FALSE(bodies[0].contains("SyncState")) << "no state: the folder from the beginning";
    EXPECT_TRUE(bodies[0].contains("<m:MaxChangesReturned>512</m:MaxChangesReturned>"));
    EXPECT_TRUE(bodies[1].contains("<m:SyncState>H4sIAAAAAAAEAO29B2AcSZ&amp;page=1&lt;inbox&gt;</m:SyncState>"));
    EXPECT_TRUE(bodies[1].contains("<m:MaxChangesReturned>50</m:MaxChangesReturned>"));
}

TEST_F(EWSItemSyncTest, AStateTheServerNoLongerKnowsRestartsTheFolderWithinTheCall)
{
    server.setScript(
        ReplyScript()
            .onSoapAction("SyncFolderItems", xmlReply(ewsFixture("SyncFolderItemsInvalidSyncState.xml")), 1)
            .onSoapAction("SyncFolderItems", xmlReply(ewsFixture("SyncFolderItemsFirstPage.xml")), 2));
    auto client = makeClient();

    const SyncFolderResult page
        = onEWSWorker([&] { return client->syncItems(inbox, QStringLiteral("expired-state"), 512); });
    EXPECT_TRUE(page.startsReplacementSnapshot) << "the caller replaces what it stored of the folder";
    EXPECT_EQ(page.syncState, QStringLiteral("H4sIAAAAAAAEAO29B2AcSZ&page=1<inbox>"));
    EXPECT_EQ(page.changes.size(), 2);
    EXPECT_FALSE(page.includesLastItem);

    const QList<QByteArray> bodies = syncRequestBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[0].contains("<m:SyncState>expired-state</m:SyncState>"));
    EXPECT_FALSE(bodies[1].contains("SyncState")) << "the second request starts from no state";
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(EWSItemSyncTest, OnlyOneRestartAndOnlyForARefusedState)
{
    struct Row
    {
        const char *name;
        std::optional<QString> state;
        QByteArray answer;
        QString code;
        int requests;
    };
    const QByteArray folderGone = syncItemsAnswer("", "<m:MessageText>The folder was not found.</m:MessageText>"
                                                      "<m:ResponseCode>ErrorFolderNotFound</m:ResponseCode>");
    const std::vector<Row> rows{
        {"the fresh listing refused too", QStringLiteral("expired-state"),
         ewsFixture("SyncFolderItemsInvalidSyncState.xml"), QStringLiteral("ErrorInvalidSyncStateData"), 2},
        {"refused without a state", std::nullopt, ewsFixture("SyncFolderItemsInvalidSyncState.xml"),
         QStringLiteral("ErrorInvalidSyncStateData"), 1},
        {"another error", QStringLiteral("good-state"), folderGone, QStringLiteral("ErrorFolderNotFound"), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(ReplyScript().onSoapAction("SyncFolderItems", xmlReply(row.answer)));
        const qsizetype before = server.requests().size();
        auto client = makeClient();
        const EWSError error = ewsFailure([&] { client->syncItems(inbox, row.state, 512); });
        EXPECT_EQ(error.kind(), EWSError::Kind::responseError);
        EXPECT_EQ(error.code(), row.code);
        EXPECT_EQ(server.requests().size() - before, row.requests);
    }
}

TEST_F(EWSItemSyncTest, APageWithChangesWithoutIdentifierStillAdvancesTheState)
{
    server.setScript(ReplyScript().onSoapAction("SyncFolderItems",
                                                xmlReply(ewsFixture("SyncFolderItemsWithoutItemId.xml"))));
    auto client = makeClient();
    const SyncFolderResult page = onEWSWorker([&] { return client->syncItems(inbox, QStringLiteral("s-7"), 512); });
    EXPECT_EQ(page.syncState, QStringLiteral("H4sIAAAAAAAEAO29B2AcSZ-after-gap"));
    EXPECT_EQ(page.changes.size(), 2);
    EXPECT_EQ(page.droppedChangeCount, 2);
    EXPECT_FALSE(page.startsReplacementSnapshot);
}

} // namespace
