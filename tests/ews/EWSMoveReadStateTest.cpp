#include "accounts/GraphTransportError.h"
#include "ews/EWSEnvelope.h"
#include "platform/HttpTransport.h"

#include "EWSLoopbackTest.h"

#include <functional>
#include <variant>

namespace {

struct MovesOutcome
{
    bool success;
    QByteArray code;
    QByteArray message;
};

// A MoveItem answer with one response message per outcome.
QByteArray movesAnswer(const QList<MovesOutcome> &outcomes)
{
    QByteArray messages;
    for (const MovesOutcome &outcome : outcomes) {
        messages += "<m:MoveItemResponseMessage ResponseClass=\"";
        messages += outcome.success ? "Success" : "Error";
        messages += "\">";
        if (!outcome.message.isNull())
            messages += "<m:MessageText>" + outcome.message + "</m:MessageText>";
        if (!outcome.code.isNull())
            messages += "<m:ResponseCode>" + outcome.code + "</m:ResponseCode>";
        messages += "<m:Items/></m:MoveItemResponseMessage>\n";
    }
    return R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:MoveItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages>
)" + messages + "</m:ResponseMessages></m:MoveItemResponse></s:Body></s:Envelope>";
}

const MovesOutcome kMovesMoved{true, "NoError", QByteArray()};

const QByteArray kMovesItemNotFound = R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:GetItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages><m:GetItemResponseMessage ResponseClass="Error">
<m:MessageText>The specified object was not found in the store.</m:MessageText>
<m:ResponseCode>ErrorItemNotFound</m:ResponseCode><m:DescriptiveLinkKey>0</m:DescriptiveLinkKey><m:Items/>
</m:GetItemResponseMessage></m:ResponseMessages></m:GetItemResponse></s:Body></s:Envelope>)";

QStringList movesIds(int count)
{
    QStringList ids;
    for (int index = 1; index <= count; ++index)
        ids.append(QStringLiteral("item-%1").arg(index));
    return ids;
}

QByteArray movesRefusedUpdate(const QByteArray &code)
{
    return ewsFixture("UpdateItemSetReadRefused.xml").replace("%CODE%", code);
}

QByteArray movesChangeKeyAnswer(const QByteArray &changeKey)
{
    return ewsFixture("GetItemIdOnlyChangeKey.xml").replace("%CHANGEKEY%", changeKey);
}

// What a call threw: an EWSError, a GraphTransportError or nothing.
using MovesResult = std::variant<std::monostate, EWSError, GraphTransportError>;

MovesResult movesOutcomeOf(const std::function<void()> &work)
{
    try {
        onEWSWorker(work);
    } catch (const EWSError &error) {
        return error;
    } catch (const GraphTransportError &error) {
        return error;
    }
    return std::monostate();
}

EWSError movesFailure(const std::function<void()> &work)
{
    const MovesResult result = movesOutcomeOf(work);
    if (const EWSError *error = std::get_if<EWSError>(&result))
        return *error;
    ADD_FAILURE() << "expected an EWSError";
    return EWSError::notConfigured();
}

class EWSMoveReadStateTest : public EWSLoopbackTest
{
};

TEST(EWSMoveItems, TheRequestNamesTheDestinationAndEachItemWithoutChangeKey)
{
    EXPECT_EQ(EWSClient::makeMoveItemsRequest({QStringLiteral("a&<1>\"'"), QStringLiteral("b")},
                                              MailFolderRef::folderId(QStringLiteral("f&\"2\""))),
              QStringLiteral("<m:MoveItem>\n"
                             "  <m:ToFolderId>\n"
                             "    <t:FolderId Id=\"f&amp;&quot;2&quot;\"/>\n"
                             "  </m:ToFolderId>\n"
                             "  <m:ItemIds>\n"
                             "    <t:ItemId Id=\"a&amp;&lt;1&gt;&quot;'\"/>\n"
                             "    <t:ItemId Id=\"b\"/>\n"
                             "  </m:ItemIds>\n"
                             "</m:MoveItem>"));
    EXPECT_TRUE(EWSClient::makeMoveItemsRequest({QStringLiteral("a")}, MailFolderRef::distinguished(QStringLiteral("junkemail")))
                    .contains(QStringLiteral("<m:ToFolderId>\n    <t:DistinguishedFolderId Id=\"junkemail\"/>\n")));
}

TEST(EWSMoveItems, EachOutcomeIsPairedWithItsItemAndAPartialMoveNamesTheMovedOnes)
{
    const QStringList four = movesIds(4);
    struct Row
    {
        const char *name;
        QByteArray answer;
        MovesResult expected;
    };
    const std::vector<Row> rows{
        {"all moved", movesAnswer({kMovesMoved, kMovesMoved, kMovesMoved, kMovesMoved}), std::monostate()},
        {"the second failed",
         movesAnswer({kMovesMoved, {false, "ErrorItemNotFound", "The specified object was not found in the store."}, kMovesMoved,
                      kMovesMoved}),
         GraphTransportError::partialMove({four[0], four[2], four[3]},
                                          QStringLiteral("The specified object was not found in the store."))},
        {"a failure without text gives its code",
         movesAnswer({{false, "ErrorMoveCopyFailed", ""}, kMovesMoved, {false, "ErrorItemNotFound", "later"}, kMovesMoved}),
         GraphTransportError::partialMove({four[1], four[3]}, QStringLiteral("ErrorMoveCopyFailed"))},
        {"a success class without NoError did not move",
         movesAnswer({kMovesMoved, kMovesMoved, kMovesMoved, {true, "ErrorQuotaExceeded", "Over quota."}}),
         GraphTransportError::partialMove({four[0], four[1], four[2]}, QStringLiteral("Over quota."))},
        {"nothing moved",
         movesAnswer({{false, "ErrorAccessDenied", "Access is denied."}, {false, "ErrorItemNotFound", "gone"},
                      {false, "ErrorItemNotFound", "gone"}, {false, "ErrorItemNotFound", "gone"}}),
         EWSError::responseError(QStringLiteral("ErrorAccessDenied"), QStringLiteral("Access is denied."))},
        {"nothing moved, no code and no text",
         movesAnswer({{false, QByteArray(), QByteArray()}, {false, "ErrorItemNotFound", "gone"},
                      {false, "ErrorItemNotFound", "gone"}, {false, "ErrorItemNotFound", "gone"}}),
         EWSError::responseError(QStringLiteral("MoveItem"), std::nullopt)},
        {"three outcomes, one an error",
         movesAnswer({kMovesMoved, {false, "ErrorServerBusy", "The server cannot service this request right now."}, kMovesMoved}),
         EWSError::responseError(QStringLiteral("ErrorServerBusy"),
                                 QStringLiteral("The server cannot service this request right now."))},
        {"three outcomes, all moved", movesAnswer({kMovesMoved, kMovesMoved, kMovesMoved}),
         EWSError::parseFailure(QStringLiteral("MoveItem returned 3 outcomes for 4 requested items."))},
        {"no outcome at all", movesAnswer({}),
         EWSError::parseFailure(QStringLiteral("The response contained no successful EWS response code."))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MovesResult result
            = movesOutcomeOf([&] { EWSClient::verifyMoveItemsResponse(row.answer, four); });
        ASSERT_EQ(result.index(), row.expected.index());
        if (const auto *partial = std::get_if<GraphTransportError>(&row.expected)) {
            EXPECT_EQ(std::get<GraphTransportError>(result), *partial);
        } else if (const auto *error = std::get_if<EWSError>(&row.expected)) {
            const EWSError &thrown = std::get<EWSError>(result);
            EXPECT_EQ(thrown.kind(), error->kind());
            EXPECT_EQ(thrown.code(), error->code());
            EXPECT_EQ(thrown.errorDescription(), error->errorDescription());
        }
    }
}

TEST(EWSMoveItems, APartialMoveTellsHowManyMoved)
{
    const GraphTransportError one = GraphTransportError::partialMove({QStringLiteral("a")}, QStringLiteral("Denied."));
    EXPECT_EQ(one.errorDescription(), QStringLiteral("Moved 1 message before the batch stopped: Denied."));
    EXPECT_STREQ(one.what(), "Moved 1 message before the batch stopped: Denied.");
    EXPECT_EQ(GraphTransportError::partialMove(movesIds(3), QStringLiteral("ErrorItemNotFound")).errorDescription(),
              QStringLiteral("Moved 3 messages before the batch stopped: ErrorItemNotFound"));
    EXPECT_EQ(GraphTransportError::expiredDeltaToken().errorDescription(),
              QStringLiteral("The mailbox sync cursor expired; the folder resyncs from scratch."));
    EXPECT_FALSE(one == GraphTransportError::partialMove({QStringLiteral("a")}, QStringLiteral("Other.")));
    EXPECT_FALSE(one == GraphTransportError::partialMove({QStringLiteral("b")}, QStringLiteral("Denied.")));
    EXPECT_TRUE(GraphTransportError::expiredDeltaToken() == GraphTransportError::expiredDeltaToken());
}

TEST_F(EWSMoveReadStateTest, AMoveIsOneRequestOfAtMostFiftyItemsSentOnce)
{
    QList<MovesOutcome> fifty;
    for (int index = 0; index < EWSClient::maxMoveItems; ++index)
        fifty.append(kMovesMoved);
    server.setScript(ReplyScript()
                         .onSoapAction("MoveItem", xmlReply(movesAnswer(fifty)), 1)
                         .onSoapAction("MoveItem", xmlReply(ewsFixture("MoveItemMixed.xml")), 2)
                         .onSoapAction("MoveItem", brokenAnswer(), 3)
                         .onSoapAction("MoveItem", xmlReply(movesAnswer({kMovesMoved})), 4));
    auto client = makeClient();
    MailTransport &transport = *client;

    onEWSWorker([&] { transport.moveItems({}, MailFolderRef::folderId(QStringLiteral("f"))); });
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing to move, nothing sent";
    const EWSError tooMany
        = movesFailure([&] { transport.moveItems(movesIds(51), MailFolderRef::folderId(QStringLiteral("f"))); });
    EXPECT_EQ(tooMany.kind(), EWSError::Kind::mutationLimitExceeded);
    EXPECT_EQ(tooMany.text(), QStringLiteral("MoveItem"));
    EXPECT_TRUE(server.requests().isEmpty()) << "refused whole, not split";

    onEWSWorker([&] { transport.moveItems(movesIds(50), MailFolderRef::folderId(QStringLiteral("archive&1"))); });
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray sent = server.requests().first().body;
    EXPECT_EQ(sent.count("<t:ItemId "), 50);
    EXPECT_TRUE(sent.contains("<t:ItemId Id=\"item-50\"/>"));
    EXPECT_TRUE(sent.contains("<t:FolderId Id=\"archive&amp;1\"/>"));

    const MovesResult partial = movesOutcomeOf(
        [&] { transport.moveItems(movesIds(3), MailFolderRef::distinguished(QStringLiteral("inbox"))); });
    ASSERT_TRUE(std::holds_alternative<GraphTransportError>(partial));
    EXPECT_EQ(std::get<GraphTransportError>(partial),
              GraphTransportError::partialMove({QStringLiteral("item-1"), QStringLiteral("item-3")},
                                               QStringLiteral("The specified object was not found in the store.")));

    EXPECT_THROW(onEWSWorker([&] { transport.moveItems(movesIds(2), MailFolderRef::folderId(QStringLiteral("f"))); }),
                 HttpTransportError);
    EXPECT_EQ(server.requests().size(), 3) << "a move whose answer was lost is not sent again";
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(EWSMoveReadStateTest, MoveToJunkMovesIntoTheWellKnownJunkFolder)
{
    server.setScript(ReplyScript().onSoapAction("MoveItem", xmlReply(movesAnswer({kMovesMoved}))));
    auto client = makeClient();
    MailTransport &transport = *client;
    onEWSWorker([&] { transport.moveToJunk({QStringLiteral("spam&1")}); });
    const QByteArray sent = server.requests().last().body;
    EXPECT_TRUE(sent.contains("<t:DistinguishedFolderId Id=\"junkemail\"/>"));
    EXPECT_TRUE(sent.contains("<t:ItemId Id=\"spam&amp;1\"/>"));
}

TEST(EWSReadState, TheUpdateSetsOnlyTheReadFlagWithTheEscapedIdentity)
{
    EXPECT_EQ(EWSClient::makeReadFlagUpdateRequest(QStringLiteral("id&<1>\"'"), QStringLiteral("ck&\"2\""), false, true),
              QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"AutoResolve\" "
                             "SuppressReadReceipts=\"true\">\n"
                             "  <m:ItemChanges>\n"
                             "    <t:ItemChange>\n"
                             "      <t:ItemId Id=\"id&amp;&lt;1&gt;&quot;'\" ChangeKey=\"ck&amp;&quot;2&quot;\"/>\n"
                             "      <t:Updates>\n"
                             "        <t:SetItemField>\n"
                             "          <t:FieldURI FieldURI=\"message:IsRead\"/>\n"
                             "          <t:Message>\n"
                             "            <t:IsRead>false</t:IsRead>\n"
                             "          </t:Message>\n"
                             "        </t:SetItemField>\n"
                             "      </t:Updates>\n"
                             "    </t:ItemChange>\n"
                             "  </m:ItemChanges>\n"
                             "</m:UpdateItem>"));
    EXPECT_TRUE(EWSClient::makeReadFlagUpdateRequest(QStringLiteral("i"), QStringLiteral("k"), true, false)
                    .startsWith(QStringLiteral(
                        "<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"AutoResolve\">\n")));

    const std::vector<std::pair<const char *, bool>> versions{
        {"Exchange2013", true},      {"Exchange2013_SP1", true},  {"Exchange2016", true},
        {"V2015_10_05", true},       {"Exchange2010_SP2", false}, {"Exchange2010", false},
        {"Exchange2007_SP1", false}, {"exchange2013", false},     {"Exchange20131", false},
        {"", false},
    };
    for (const auto &[version, supported] : versions)
        EXPECT_EQ(EWSClient::supportsSuppressReadReceipts(QLatin1String(version)), supported) << version;
}

TEST_F(EWSMoveReadStateTest, ReadReceiptsAreSuppressedWhereTheServersSchemaKnowsHow)
{
    for (const auto &[version, suppressed] :
         std::vector<std::pair<QString, bool>>{{QStringLiteral("Exchange2013_SP1"), true},
                                               {QStringLiteral("Exchange2010_SP2"), false}}) {
        SCOPED_TRACE(version.toStdString());
        server.setScript(
            ReplyScript().onSoapAction("UpdateItem", xmlReply(ewsFixture("UpdateItemSetReadUpdated.xml"))));
        auto client = makeClient(version);
        MailTransport &transport = *client;
        EXPECT_EQ(onEWSWorker([&] { return transport.setRead(QStringLiteral("AAMkAD&1"), QStringLiteral("ck-1"), true); }),
                  (MailItemIdentity{QStringLiteral("AAMkAD&1"), QStringLiteral("CQAAABYAread")}));
        const QByteArray sent = server.requests().last().body;
        EXPECT_EQ(sent.contains("SuppressReadReceipts=\"true\""), suppressed);
        EXPECT_TRUE(sent.contains("<t:ItemId Id=\"AAMkAD&amp;1\" ChangeKey=\"ck-1\"/>"));
        EXPECT_TRUE(sent.contains("<t:IsRead>true</t:IsRead>"));
        EXPECT_TRUE(sent.contains(("<t:RequestServerVersion Version=\"" + version + "\"/>").toUtf8()));
    }
    EXPECT_EQ(sentActions(server), (QList<QByteArray>{"UpdateItem", "UpdateItem"})) << "a key given: no lookup";
}

TEST_F(EWSMoveReadStateTest, AMissingOrStaleChangeKeyIsLookedUpAndTheUpdateRepeatedOnce)
{
    struct Row
    {
        const char *name;
        QString changeKey;
        QList<QByteArray> updates; // the UpdateItem answers, in order
        QList<QByteArray> expectedActions;
        QStringList sentKeys; // the ChangeKey of each UpdateItem sent
        QString failureCode;  // empty: succeeds
    };
    const QByteArray updated = ewsFixture("UpdateItemSetReadUpdated.xml");
    std::vector<Row> rows{
        {"no key", QString(), {updated}, {"GetItem", "UpdateItem"}, {QStringLiteral("fresh-1")}, {}},
        {"no key, then stale",
         QString(),
         {movesRefusedUpdate("ErrorStaleObject"), updated},
         {"GetItem", "UpdateItem", "GetItem", "UpdateItem"},
         {QStringLiteral("fresh-1"), QStringLiteral("fresh-2")},
         {}},
        {"stale twice",
         QStringLiteral("old"),
         {movesRefusedUpdate("ErrorIrresolvableConflict"), movesRefusedUpdate("ErrorStaleObject")},
         {"UpdateItem", "GetItem", "UpdateItem"},
         {QStringLiteral("old"), QStringLiteral("fresh-1")},
         QStringLiteral("ErrorStaleObject")},
        {"another error", QStringLiteral("old"), {movesRefusedUpdate("ErrorAccessDenied")}, {"UpdateItem"},
         {QStringLiteral("old")}, QStringLiteral("ErrorAccessDenied")},
    };
    for (const char *code : {"ErrorStaleObject", "ErrorIrresolvableConflict", "ErrorInvalidChangeKey"})
        rows.push_back({code,
                        QStringLiteral("old"),
                        {movesRefusedUpdate(code), updated},
                        {"UpdateItem", "GetItem", "UpdateItem"},
                        {QStringLiteral("old"), QStringLiteral("fresh-1")},
                        {}});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer exchange(certificate());
        ReplyScript script;
        for (int call = 0; call < row.updates.size(); ++call)
            script.onSoapAction("UpdateItem", xmlReply(row.updates[call]), call + 1);
        script.onSoapAction("GetItem", xmlReply(movesChangeKeyAnswer("fresh-1")), 1)
            .onSoapAction("GetItem", xmlReply(movesChangeKeyAnswer("fresh-2")), 2);
        exchange.setScript(script);
        auto client = makeClient(exchange, QStringLiteral("Exchange2013_SP1"));
        const auto setRead = [&] { return client->setRead(QStringLiteral("AAMkAD&1"), row.changeKey, false); };
        if (row.failureCode.isEmpty()) {
            EXPECT_EQ(onEWSWorker(setRead).changeKey, QStringLiteral("CQAAABYAread"));
        } else {
            const EWSError error = movesFailure([&] { setRead(); });
            EXPECT_EQ(error.kind(), EWSError::Kind::responseError);
            EXPECT_EQ(error.code(), row.failureCode);
        }
        EXPECT_EQ(sentActions(exchange), row.expectedActions);
        QStringList sentKeys;
        for (const RecordedRequest &request : exchange.requests()) {
            if (request.soapAction() != "UpdateItem")
                continue;
            EXPECT_TRUE(request.body.contains("<t:IsRead>false</t:IsRead>"));
            const qsizetype at = request.body.indexOf("ChangeKey=\"") + 11;
            sentKeys.append(QString::fromUtf8(request.body.mid(at, request.body.indexOf('"', at) - at)));
        }
        EXPECT_EQ(sentKeys, row.sentKeys);
    }
}

TEST_F(EWSMoveReadStateTest, AReadFlagAnswerMustNameTheItemAndALookupFailureEndsTheChange)
{
    const QByteArray noItem = QByteArray(ewsFixture("UpdateItemSetReadUpdated.xml"))
                                  .replace(R"(<t:ItemId Id="AAMkAD&amp;1" ChangeKey="CQAAABYAread"/>)", "");
    server.setScript(ReplyScript()
                         .onSoapAction("UpdateItem", xmlReply(noItem), 1)
                         .onSoapAction("UpdateItem", xmlReply(movesRefusedUpdate("ErrorInvalidChangeKey")), 2)
                         .onSoapAction("GetItem", xmlReply(kMovesItemNotFound)));
    auto client = makeClient();
    EXPECT_EQ(movesFailure([&] { client->setRead(QStringLiteral("a"), QStringLiteral("k"), true); }).text(),
              QStringLiteral("The response contained no item id."));
    EXPECT_EQ(movesFailure([&] { client->setRead(QStringLiteral("a"), QStringLiteral("k"), true); }).code(),
              QStringLiteral("ErrorItemNotFound"))
        << "the stale key's lookup failed";
    EXPECT_EQ(sentActions(server), (QList<QByteArray>{"UpdateItem", "UpdateItem", "GetItem"}));
}

TEST_F(EWSMoveReadStateTest, MovesAndReadFlagsAreChargedToTheWriteBudget)
{
    server.setScript(ReplyScript()
                         .onSoapAction("UpdateItem", xmlReply(ewsFixture("UpdateItemSetReadUpdated.xml")))
                         .onSoapAction("MoveItem", xmlReply(movesAnswer({kMovesMoved})))
                         .onSoapAction("GetItem", xmlReply(movesChangeKeyAnswer("fresh-1"))));
    auto client = makeClient();
    onEWSWorker([&] {
        for (int write = 0; write < EWSMutationBudget::limit / 2; ++write) {
            client->moveItems({QStringLiteral("a")}, MailFolderRef::folderId(QStringLiteral("f")));
            client->setRead(QStringLiteral("a"), QString(), true);
        }
    });
    EXPECT_EQ(server.requests().size(), EWSMutationBudget::limit + EWSMutationBudget::limit / 2)
        << "the change-key lookups are reads";
    const int before = server.requests().size();
    const EWSError move
        = movesFailure([&] { client->moveItems({QStringLiteral("a")}, MailFolderRef::folderId(QStringLiteral("f"))); });
    EXPECT_EQ(move.kind(), EWSError::Kind::mutationLimitExceeded);
    EXPECT_EQ(move.text(), QStringLiteral("MoveItem"));
    const EWSError read = movesFailure([&] { client->setRead(QStringLiteral("a"), QStringLiteral("k"), true); });
    EXPECT_EQ(read.kind(), EWSError::Kind::mutationLimitExceeded);
    EXPECT_EQ(read.text(), QStringLiteral("UpdateItem"));
    EXPECT_EQ(server.requests().size(), before);
}

} // namespace
