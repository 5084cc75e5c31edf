#include "platform/HttpTransport.h"
#include "store/OutgoingMailError.h"

#include "EWSLoopbackTest.h"

#include <functional>

namespace {

ScriptedReply draftsFixtureReply(const char *name)
{
    return xmlReply(ewsFixture(name));
}

// A CreateItem refused with `code`, creating nothing.
ScriptedReply draftsCreateRefused(const QByteArray &code)
{
    return xmlReply(ewsFixture("CreateItemDraftRefused.xml").replace("%CODE%", code));
}

OutgoingServerDraft draftsServerDraft(bool isDraft)
{
    OutgoingServerDraft draft;
    draft.id = QStringLiteral("AAMkDraft=1");
    draft.changeKey = QStringLiteral("CQAAABYAdraft1");
    draft.isDraft = isDraft;
    draft.subject = QStringLiteral("Re: Budget");
    draft.body = QStringLiteral("Thanks!");
    return draft;
}

const QString kDraftsTrickyText = QStringLiteral("Q&A <draft> \"v2\" it's &amp;");
const QString kDraftsTrickyEscaped = QStringLiteral("Q&amp;A &lt;draft&gt; &quot;v2&quot; it's &amp;amp;");

// A client of the stand-in that signs in with Basic only.
class EWSOutgoingDraftsTest : public EWSLoopbackTest
{
protected:
    EWSOutgoingDraftsTest()
        : EWSLoopbackTest(QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"))
    {
    }

    // The OutgoingMailError that `work`, run on a worker, throws.
    static std::optional<OutgoingMailError::Kind> outgoingFailure(const std::function<void()> &work)
    {
        try {
            onEWSWorker(work);
        } catch (const OutgoingMailError &error) {
            return error.kind();
        }
        ADD_FAILURE() << "expected an OutgoingMailError";
        return std::nullopt;
    }
};

} // namespace

TEST(EWSOutgoingDraftRequests, AReplyDraftNamesTheOriginalAndOnlyTheCcTheUserGave)
{
    EXPECT_EQ(EWSClient::makeReplyDraftCreateRequest(QStringLiteral("AAMk<1>"), QStringLiteral("CK&1"),
                                                     kDraftsTrickyText, false,
                                                     {QStringLiteral("cy@example.org"),
                                                      QStringLiteral("a&b@example.org")}),
              QStringLiteral("<m:CreateItem MessageDisposition=\"SaveOnly\">\n"
                             "  <m:SavedItemFolderId><t:DistinguishedFolderId Id=\"drafts\"/></m:SavedItemFolderId>\n"
                             "  <m:Items>\n"
                             "    <t:ReplyToItem>\n"
                             "      <t:CcRecipients><t:Mailbox><t:EmailAddress>cy@example.org</t:EmailAddress></t:Mailbox>"
                             "<t:Mailbox><t:EmailAddress>a&amp;b@example.org</t:EmailAddress></t:Mailbox></t:CcRecipients>\n"
                             "      <t:ReferenceItemId Id=\"AAMk&lt;1&gt;\" ChangeKey=\"CK&amp;1\"/>\n"
                             "      <t:NewBodyContent BodyType=\"Text\">")
                  + kDraftsTrickyEscaped
                  + QStringLiteral("</t:NewBodyContent>\n"
                                   "    </t:ReplyToItem>\n"
                                   "  </m:Items>\n"
                                   "</m:CreateItem>"));

    const QString replyAll
        = EWSClient::makeReplyDraftCreateRequest(QStringLiteral("AAMk1"), QString(), QStringLiteral("Yes"), true, {});
    EXPECT_TRUE(replyAll.contains(QStringLiteral("<t:ReplyAllToItem>")));
    EXPECT_TRUE(replyAll.contains(QStringLiteral("</t:ReplyAllToItem>")));
    EXPECT_FALSE(replyAll.contains(QStringLiteral("ReplyToItem")));
    EXPECT_TRUE(replyAll.contains(QStringLiteral("<t:ReferenceItemId Id=\"AAMk1\"/>"))) << "no empty change key";
    EXPECT_FALSE(replyAll.contains(QStringLiteral("CcRecipients")));
    EXPECT_FALSE(replyAll.contains(QStringLiteral("Subject")));
    EXPECT_FALSE(replyAll.contains(QStringLiteral("ToRecipients")));
}

TEST(EWSOutgoingDraftRequests, ANewMessageDraftLeavesOutEmptyRecipientLists)
{
    EXPECT_EQ(EWSClient::makeNewMessageDraftCreateRequest(kDraftsTrickyText, QStringLiteral("Line 1\nLine <2>"),
                                                          {QStringLiteral("ada@example.org"),
                                                           QStringLiteral("bo@example.org")},
                                                          {}, {QStringLiteral("audit@example.org")}),
              QStringLiteral("<m:CreateItem MessageDisposition=\"SaveOnly\">\n"
                             "  <m:SavedItemFolderId><t:DistinguishedFolderId Id=\"drafts\"/></m:SavedItemFolderId>\n"
                             "  <m:Items>\n"
                             "    <t:Message>\n"
                             "      <t:Subject>")
                  + kDraftsTrickyEscaped
                  + QStringLiteral("</t:Subject>\n"
                                   "      <t:Body BodyType=\"Text\">Line 1\nLine &lt;2&gt;</t:Body>\n"
                                   "      <t:ToRecipients><t:Mailbox><t:EmailAddress>ada@example.org</t:EmailAddress>"
                                   "</t:Mailbox><t:Mailbox><t:EmailAddress>bo@example.org</t:EmailAddress></t:Mailbox>"
                                   "</t:ToRecipients>\n"
                                   "      <t:BccRecipients><t:Mailbox><t:EmailAddress>audit@example.org</t:EmailAddress>"
                                   "</t:Mailbox></t:BccRecipients>\n"
                                   "    </t:Message>\n"
                                   "  </m:Items>\n"
                                   "</m:CreateItem>"));
}

TEST(EWSOutgoingDraftRequests, TheStampWritesTheOperationIdentifierPropertyAtTheGivenVersion)
{
    const QString field = QStringLiteral("<t:ExtendedFieldURI DistinguishedPropertySetId=\"PublicStrings\" "
                                         "PropertyName=\"QuorvexOperationId\" PropertyType=\"String\"/>");
    EXPECT_EQ(EWSClient::makeReplyDraftMarkerUpdateRequest(QStringLiteral("AAMk\"1\""), QString(),
                                                           QStringLiteral("op<&>")),
              QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"NeverOverwrite\">\n"
                             "  <m:ItemChanges>\n"
                             "    <t:ItemChange>\n"
                             "      <t:ItemId Id=\"AAMk&quot;1&quot;\" ChangeKey=\"\"/>\n"
                             "      <t:Updates>\n"
                             "        <t:SetItemField>")
                  + field + QStringLiteral("<t:Message><t:ExtendedProperty>") + field
                  + QStringLiteral("<t:Value>op&lt;&amp;&gt;</t:Value></t:ExtendedProperty></t:Message>"
                                   "</t:SetItemField>\n"
                                   "      </t:Updates>\n"
                                   "    </t:ItemChange>\n"
                                   "  </m:ItemChanges>\n"
                                   "</m:UpdateItem>"));
}

TEST(EWSOutgoingDraftRequests, ARewriteReplacesSubjectAndEveryRecipientListAndTheBodyOnlyWhenGiven)
{
    OutgoingDraftUpdate update;
    update.subject = kDraftsTrickyText;
    update.body = QStringLiteral("New & final");
    update.recipients = OutgoingRecipients::normalised({QStringLiteral("Ada@Example.org")},
                                                       {QStringLiteral("cy@example.org")}, {});
    EXPECT_EQ(EWSClient::makeOutgoingDraftUpdateRequest(draftsServerDraft(true), update),
              QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"NeverOverwrite\">\n"
                             "  <m:ItemChanges>\n"
                             "    <t:ItemChange>\n"
                             "      <t:ItemId Id=\"AAMkDraft=1\" ChangeKey=\"CQAAABYAdraft1\"/>\n"
                             "      <t:Updates>\n"
                             "        <t:SetItemField><t:FieldURI FieldURI=\"item:Subject\"/><t:Message><t:Subject>")
                  + kDraftsTrickyEscaped
                  + QStringLiteral(
                      "</t:Subject></t:Message></t:SetItemField>\n"
                      "        <t:SetItemField><t:FieldURI FieldURI=\"item:Body\"/><t:Message>"
                      "<t:Body BodyType=\"Text\">New &amp; final</t:Body></t:Message></t:SetItemField>\n"
                      "        <t:SetItemField><t:FieldURI FieldURI=\"message:ToRecipients\"/><t:Message><t:ToRecipients>"
                      "<t:Mailbox><t:EmailAddress>ada@example.org</t:EmailAddress></t:Mailbox></t:ToRecipients>"
                      "</t:Message></t:SetItemField>\n"
                      "        <t:SetItemField><t:FieldURI FieldURI=\"message:CcRecipients\"/><t:Message><t:CcRecipients>"
                      "<t:Mailbox><t:EmailAddress>cy@example.org</t:EmailAddress></t:Mailbox></t:CcRecipients>"
                      "</t:Message></t:SetItemField>\n"
                      "        <t:DeleteItemField><t:FieldURI FieldURI=\"message:BccRecipients\"/></t:DeleteItemField>\n"
                      "      </t:Updates>\n"
                      "    </t:ItemChange>\n"
                      "  </m:ItemChanges>\n"
                      "</m:UpdateItem>"));

    // Without a body the server's body (a reply's quote) stays; an empty
    // subject is still written, and every emptied list is deleted.
    OutgoingDraftUpdate bare;
    const QString withoutBody = EWSClient::makeOutgoingDraftUpdateRequest(draftsServerDraft(true), bare);
    EXPECT_FALSE(withoutBody.contains(QStringLiteral("item:Body")));
    EXPECT_TRUE(withoutBody.contains(QStringLiteral("<t:Subject></t:Subject>")));
    for (const char *list : {"ToRecipients", "CcRecipients", "BccRecipients"}) {
        EXPECT_TRUE(withoutBody.contains(
            QStringLiteral("<t:DeleteItemField><t:FieldURI FieldURI=\"message:%1\"/></t:DeleteItemField>")
                .arg(QLatin1String(list))))
            << list;
    }
}

TEST(EWSOutgoingDraftRequests, SendDeleteAndSentCopyLookup)
{
    EXPECT_EQ(EWSClient::makeSendDraftRequest(QStringLiteral("AAMk&1"), QStringLiteral("CK\"1")),
              QStringLiteral("<m:SendItem SaveItemToFolder=\"true\">\n"
                             "  <m:ItemIds><t:ItemId Id=\"AAMk&amp;1\" ChangeKey=\"CK&quot;1\"/></m:ItemIds>\n"
                             "  <m:SavedItemFolderId><t:DistinguishedFolderId Id=\"sentitems\"/></m:SavedItemFolderId>\n"
                             "</m:SendItem>"));
    EXPECT_TRUE(EWSClient::makeSendDraftRequest(QStringLiteral("AAMk1"), QString())
                    .contains(QStringLiteral("<m:ItemIds><t:ItemId Id=\"AAMk1\"/></m:ItemIds>")));

    EXPECT_EQ(EWSClient::makeDeleteDraftRequest(QStringLiteral("AAMk<1>"), QStringLiteral("CK1")),
              QStringLiteral("<m:DeleteItem DeleteType=\"MoveToDeletedItems\">\n"
                             "  <m:ItemIds><t:ItemId Id=\"AAMk&lt;1&gt;\" ChangeKey=\"CK1\"/></m:ItemIds>\n"
                             "</m:DeleteItem>"));
    EXPECT_TRUE(EWSClient::makeDeleteDraftRequest(QStringLiteral("AAMk1"), QString())
                    .contains(QStringLiteral("<m:ItemIds><t:ItemId Id=\"AAMk1\"/></m:ItemIds>")));

    const QString field = QStringLiteral("<t:ExtendedFieldURI DistinguishedPropertySetId=\"PublicStrings\" "
                                         "PropertyName=\"QuorvexOperationId\" PropertyType=\"String\"/>");
    EXPECT_EQ(EWSClient::makeFindSentItemRequest(QStringLiteral("op\"1'&")),
              QStringLiteral("<m:FindItem Traversal=\"Shallow\">\n"
                             "  <m:ItemShape>\n"
                             "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                             "    <t:AdditionalProperties>")
                  + field
                  + QStringLiteral("</t:AdditionalProperties>\n"
                                   "  </m:ItemShape>\n"
                                   "  <m:IndexedPageItemView MaxEntriesReturned=\"1\" Offset=\"0\" "
                                   "BasePoint=\"Beginning\"/>\n"
                                   "  <m:Restriction>\n"
                                   "    <t:IsEqualTo>")
                  + field
                  + QStringLiteral("<t:FieldURIOrConstant><t:Constant Value=\"op&quot;1'&amp;\"/>"
                                   "</t:FieldURIOrConstant></t:IsEqualTo>\n"
                                   "  </m:Restriction>\n"
                                   "  <m:ParentFolderIds><t:DistinguishedFolderId Id=\"sentitems\"/></m:ParentFolderIds>\n"
                                   "</m:FindItem>"));
}

TEST_F(EWSOutgoingDraftsTest, CreatesAndStampsDraftsAndReturnsEachNewVersion)
{
    server.setScript(ReplyScript()
                         .onSoapAction("CreateItem", draftsFixtureReply("CreateItemDraftCreated.xml"))
                         .onSoapAction("UpdateItem", draftsFixtureReply("UpdateItemDraftWritten.xml")));
    auto client = makeClient();
    const MailItemIdentity created{QStringLiteral("AAMkDraft=1"), QStringLiteral("CQAAABYAdraft1")};
    EXPECT_EQ(onEWSWorker([&] {
                  return client->createMessageDraft(QStringLiteral("Hello"), QStringLiteral("Body"),
                                                    {QStringLiteral("ada@example.org")}, {}, {});
              }),
              created);
    EXPECT_EQ(onEWSWorker([&] {
                  return client->createReplyDraft(QStringLiteral("AAMkOriginal"), QStringLiteral("CQAAABYAorig"),
                                                  QStringLiteral("Thanks!"), true, {});
              }),
              created);
    EXPECT_EQ(onEWSWorker([&] {
                  return client->stampReplyDraft(created.id, created.changeKey, QStringLiteral("op-7f3a"));
              }),
              (MailItemIdentity{QStringLiteral("AAMkDraft=1"), QStringLiteral("CQAAABYAdraft2")}));

    const QList<RecordedRequest> creates = requestsFor(server, "CreateItem");
    ASSERT_EQ(creates.size(), 2);
    EXPECT_TRUE(creates.at(0).body.contains("<t:Subject>Hello</t:Subject>"));
    EXPECT_TRUE(creates.at(1).body.contains(
        "<t:ReferenceItemId Id=\"AAMkOriginal\" ChangeKey=\"CQAAABYAorig\"/>"));
    const QList<RecordedRequest> stamps = requestsFor(server, "UpdateItem");
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_EQ(stamps.first().header("SOAPAction"),
              QByteArray("\"http://schemas.microsoft.com/exchange/services/2006/messages/UpdateItem\""));
    EXPECT_TRUE(stamps.first().body.contains("<t:Value>op-7f3a</t:Value>"));
}

TEST_F(EWSOutgoingDraftsTest, AWriteAnswerThatNamesNoItemIsAParseFailure)
{
    server.setScript(ReplyScript()
                         .onSoapAction("CreateItem", draftsFixtureReply("CreateItemDraftNoItem.xml"))
                         .onSoapAction("UpdateItem", draftsFixtureReply("UpdateItemDraftNoItem.xml")));
    auto client = makeClient();
    const std::vector<std::pair<const char *, std::function<void()>>> writes{
        {"new message",
         [&] { client->createMessageDraft(QStringLiteral("Hi"), QStringLiteral("Body"), {}, {}, {}); }},
        {"reply",
         [&] { client->createReplyDraft(QStringLiteral("AAMk1"), QString(), QStringLiteral("Yes"), false, {}); }},
        {"stamp",
         [&] { client->stampReplyDraft(QStringLiteral("AAMk1"), QStringLiteral("CK"), QStringLiteral("op")); }},
        {"rewrite", [&] { client->updateOutgoingDraft(draftsServerDraft(true), OutgoingDraftUpdate{}); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        const EWSError error = ewsFailure(write);
        EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
        EXPECT_EQ(error.text(), QStringLiteral("The response contained no item id."));
    }
    EXPECT_EQ(server.requests().size(), 4) << "no write was repeated";
}

TEST_F(EWSOutgoingDraftsTest, AStaleReplyIsRepairedOnceWithTheOriginalsCurrentChangeKey)
{
    struct Row
    {
        const char *name;
        QByteArray firstCode;
        std::optional<QByteArray> secondCode; // none: the second create succeeds
        std::optional<QString> thrownCode;    // none: the reply is created
        int creates;
        int lookups;
    };
    const std::vector<Row> rows{
        {"stale object, repaired", "ErrorStaleObject", std::nullopt, std::nullopt, 2, 1},
        {"irresolvable conflict, repaired", "ErrorIrresolvableConflict", std::nullopt, std::nullopt, 2, 1},
        {"invalid change key, repaired", "ErrorInvalidChangeKey", std::nullopt, std::nullopt, 2, 1},
        {"stale twice", "ErrorIrresolvableConflict", QByteArray("ErrorStaleObject"), QStringLiteral("ErrorStaleObject"),
         2, 1},
        {"not stale", "ErrorItemNotFound", std::nullopt, QStringLiteral("ErrorItemNotFound"), 1, 0},
    };
    auto client = makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        server.setScript(ReplyScript()
                             .onSoapAction("CreateItem", draftsCreateRefused(row.firstCode), 1)
                             .onSoapAction("CreateItem",
                                           row.secondCode ? draftsCreateRefused(*row.secondCode)
                                                          : draftsFixtureReply("CreateItemDraftCreated.xml"),
                                           2)
                             .onSoapAction("GetItem", draftsFixtureReply("GetItemDraftOriginalIdOnly.xml")));
        const auto reply = [&] {
            return client->createReplyDraft(QStringLiteral("AAMkOriginal"), QStringLiteral("CQAAABYAsynced"),
                                            QStringLiteral("Thanks!"), false, {});
        };
        if (row.thrownCode) {
            const EWSError error = ewsFailure(reply);
            EXPECT_EQ(error.kind(), EWSError::Kind::responseError);
            EXPECT_EQ(error.code(), *row.thrownCode);
        } else {
            EXPECT_EQ(onEWSWorker(reply), (MailItemIdentity{QStringLiteral("AAMkDraft=1"),
                                                            QStringLiteral("CQAAABYAdraft1")}));
        }

        const QList<RecordedRequest> requests = server.requests().mid(before);
        QList<QByteArray> actions;
        for (const RecordedRequest &request : requests)
            actions.append(request.soapAction());
        EXPECT_EQ(actions.count(QByteArray("CreateItem")), row.creates);
        EXPECT_EQ(actions.count(QByteArray("GetItem")), row.lookups);
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_TRUE(requests.first().body.contains("ChangeKey=\"CQAAABYAsynced\""));
        if (row.creates == 2) {
            // The lookup asks for the original without a version; the second
            // create carries the key it returned.
            ASSERT_EQ(actions, (QList<QByteArray>{"CreateItem", "GetItem", "CreateItem"}));
            EXPECT_TRUE(requests.at(1).body.contains("<t:ItemId Id=\"AAMkOriginal\"/>"));
            EXPECT_TRUE(requests.at(2).body.contains(
                "<t:ReferenceItemId Id=\"AAMkOriginal\" ChangeKey=\"CQAAABYAfresh\"/>"));
        }
    }
}

TEST_F(EWSOutgoingDraftsTest, ARewriteOrSendOfAnItemThatIsNoLongerADraftSendsNothing)
{
    server.setScript(ReplyScript()
                         .onSoapAction("UpdateItem", draftsFixtureReply("UpdateItemDraftConflict.xml"))
                         .onSoapAction("SendItem", draftsFixtureReply("SendItemSent.xml")));
    auto client = makeClient();
    const OutgoingServerDraft sent = draftsServerDraft(false);
    EXPECT_EQ(outgoingFailure([&] { client->updateOutgoingDraft(sent, OutgoingDraftUpdate{}); }),
              OutgoingMailError::Kind::serverDraftChanged);
    EXPECT_EQ(outgoingFailure([&] { client->sendOutgoingDraft(sent); }), OutgoingMailError::Kind::serverDraftChanged);
    EXPECT_TRUE(server.requests().isEmpty());

    // A draft changed elsewhere since it was fetched: the server's refusal
    // comes through as it is.
    const EWSError conflict
        = ewsFailure([&] { client->updateOutgoingDraft(draftsServerDraft(true), OutgoingDraftUpdate{}); });
    EXPECT_EQ(conflict.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(conflict.code(), QStringLiteral("ErrorIrresolvableConflict"));

    EXPECT_NO_THROW(onEWSWorker([&] { client->sendOutgoingDraft(draftsServerDraft(true)); }));
    const QList<RecordedRequest> sends = requestsFor(server, "SendItem");
    ASSERT_EQ(sends.size(), 1);
    EXPECT_TRUE(sends.first().body.contains(
        "<m:ItemIds><t:ItemId Id=\"AAMkDraft=1\" ChangeKey=\"CQAAABYAdraft1\"/></m:ItemIds>"));
    EXPECT_TRUE(sends.first().body.contains("<t:DistinguishedFolderId Id=\"sentitems\"/>"));
}

TEST_F(EWSOutgoingDraftsTest, ASendWhoseAnswerIsLostIsNotRepeatedAndTheSentCopyIsFoundInstead)
{
    server.setScript(ReplyScript()
                         .onSoapAction("FindItem", draftsFixtureReply("FindItemSentNone.xml"), 1)
                         .onSoapAction("SendItem", ScriptedReply::noAnswer())
                         .onSoapAction("FindItem", draftsFixtureReply("FindItemSentCopies.xml"), 2)
                         .onSoapAction("FindItem", draftsFixtureReply("FindItemSentNone.xml"), 3));
    auto client = makeClient();

    // Nothing sent yet; the lookup leaves a kept-alive connection that the
    // send goes out on.
    EXPECT_EQ(onEWSWorker([&] { return client->findSentItem(QStringLiteral("op-7f3a")); }), std::nullopt);

    // The connection closes after the server read the send: the message may
    // have gone out, and neither the client nor the network stack sends it
    // again.
    try {
        onEWSWorker([&] { client->sendDraft(QStringLiteral("AAMkDraft=1"), QStringLiteral("CQAAABYAdraft2")); });
        ADD_FAILURE() << "expected a transport error";
    } catch (const HttpTransportError &error) {
        EXPECT_EQ(error.kind(), HttpTransportError::Kind::connection);
    }
    EXPECT_EQ(callsByAction(server).value("SendItem"), 1);
    EXPECT_TRUE(clock->sleeps().empty());

    // The copy the server saved is found by its operation identifier: the
    // first one listed.
    EXPECT_EQ(onEWSWorker([&] { return client->findSentItem(QStringLiteral("op-7f3a")); }),
              (MailItemIdentity{QStringLiteral("AAMkSent1"), QStringLiteral("CQAAABYAsent1")}));
    EXPECT_EQ(onEWSWorker([&] { return client->findSentItem(QStringLiteral("op-other")); }), std::nullopt);

    const QList<RecordedRequest> lookups = requestsFor(server, "FindItem");
    ASSERT_EQ(lookups.size(), 3);
    EXPECT_TRUE(lookups.at(1).body.contains("<t:Constant Value=\"op-7f3a\"/>"));
    EXPECT_TRUE(lookups.at(2).body.contains("<t:Constant Value=\"op-other\"/>"));
    EXPECT_TRUE(lookups.at(2).body.contains("<m:ParentFolderIds><t:DistinguishedFolderId Id=\"sentitems\"/>"));
    EXPECT_EQ(callsByAction(server).value("SendItem"), 1);
}

TEST_F(EWSOutgoingDraftsTest, TheSentCopyLookupIsAReadAndNeedsAnIdentifier)
{
    server.setScript(ReplyScript()
                         .onSoapAction("FindItem", brokenAnswer(), 1)
                         .onSoapAction("FindItem", draftsFixtureReply("FindItemSentCopies.xml"), 2)
                         .onSoapAction("SendItem", draftsFixtureReply("SendItemNotFound.xml")));
    auto client = makeClient();
    EXPECT_EQ(onEWSWorker([&] { return client->findSentItem(QString()); }), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty()) << "an empty identifier asks nothing";

    EXPECT_EQ(onEWSWorker([&] { return client->findSentItem(QStringLiteral("op-7f3a")); })->id,
              QStringLiteral("AAMkSent1"));
    EXPECT_EQ(callsByAction(server).value("FindItem"), 2) << "a broken read is repeated once";

    // A send the server refused is a plain response error: nothing was sent.
    const EWSError refused = ewsFailure([&] { client->sendDraft(QStringLiteral("AAMkGone"), QString()); });
    EXPECT_EQ(refused.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(refused.code(), QStringLiteral("ErrorItemNotFound"));
}

namespace {

// The GetItem answer for the draft "AAMkDraft=1" at version "CQAAABYAdraft2".
ScriptedReply draftsReadBack(bool isDraft)
{
    return xmlReply(ewsFixture("GetItemDraftReadBack.xml").replace("%IS_DRAFT%", isDraft ? "true" : "false"));
}

} // namespace

TEST_F(EWSOutgoingDraftsTest, TheDraftIsReadBackAsTextWithItsVersionStateAndAddresses)
{
    server.setScript(ReplyScript().onSoapAction("GetItem", draftsReadBack(true)));
    auto client = makeClient();
    const OutgoingServerDraft draft = onEWSWorker([&] { return client->fetchOutgoingDraft(QStringLiteral("AAMk<1>")); });

    OutgoingServerDraft expected;
    expected.id = QStringLiteral("AAMkDraft=1");
    expected.changeKey = QStringLiteral("CQAAABYAdraft2");
    expected.isDraft = true;
    expected.subject = QStringLiteral("Re: Budget & plan");
    expected.body = QStringLiteral("Thanks!\n\n> The original text");
    expected.recipients = OutgoingRecipients::normalised({QStringLiteral("ada@example.org")},
                                                         {QStringLiteral("cy@example.org")}, {});
    EXPECT_EQ(draft, expected);

    const QList<RecordedRequest> reads = requestsFor(server, "GetItem");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_TRUE(reads.first().body.contains(
        "<m:GetItem>\n"
        "  <m:ItemShape>\n"
        "    <t:BaseShape>IdOnly</t:BaseShape>\n"
        "    <t:BodyType>Text</t:BodyType>\n"
        "    <t:AdditionalProperties><t:FieldURI FieldURI=\"item:IsDraft\"/><t:FieldURI FieldURI=\"item:Subject\"/>"
        "<t:FieldURI FieldURI=\"item:Body\"/><t:FieldURI FieldURI=\"message:ToRecipients\"/>"
        "<t:FieldURI FieldURI=\"message:CcRecipients\"/><t:FieldURI FieldURI=\"message:BccRecipients\"/>"
        "</t:AdditionalProperties>\n"
        "  </m:ItemShape>\n"
        "  <m:ItemIds><t:ItemId Id=\"AAMk&lt;1&gt;\"/></m:ItemIds>\n"
        "</m:GetItem>"))
        << reads.first().body.constData();
}

TEST_F(EWSOutgoingDraftsTest, ADraftIsDeletedOnlyAtTheVersionDeliveryKnowsAndAMissingOneCountsAsDeleted)
{
    enum class Outcome { deleted, draftChanged, responseError };
    struct Row
    {
        const char *name;
        ScriptedReply read;
        std::optional<QByteArray> deleteCode; // none: the delete succeeds
        QString givenChangeKey;
        Outcome outcome;
        int deletes;
    };
    const QString current = QStringLiteral("CQAAABYAdraft2");
    const ScriptedReply gone = draftsFixtureReply("GetItemDraftNotFound.xml");
    const std::vector<Row> rows{
        {"the known version", draftsReadBack(true), std::nullopt, current, Outcome::deleted, 1},
        {"edited elsewhere", draftsReadBack(true), std::nullopt, QStringLiteral("CQAAABYAdraft1"),
         Outcome::draftChanged, 0},
        {"without a version", draftsReadBack(true), std::nullopt, QString(), Outcome::draftChanged, 0},
        {"already sent", draftsReadBack(false), std::nullopt, current, Outcome::draftChanged, 0},
        {"gone before the read", gone, std::nullopt, current, Outcome::deleted, 0},
        {"gone before the delete", draftsReadBack(true), QByteArray("ErrorItemNotFound"), current, Outcome::deleted, 1},
        {"delete refused", draftsReadBack(true), QByteArray("ErrorAccessDenied"), current, Outcome::responseError, 1},
    };
    auto client = makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.requests().size();
        const ScriptedReply deleted
            = row.deleteCode
                  ? xmlReply(ewsFixture("DeleteItemDraftRefused.xml").replace("%CODE%", *row.deleteCode))
                  : draftsFixtureReply("DeleteItemDraftDeleted.xml");
        server.setScript(ReplyScript().onSoapAction("GetItem", row.read).onSoapAction("DeleteItem", deleted));
        const auto discard = [&] { client->deleteDraft(QStringLiteral("AAMkDraft=1"), row.givenChangeKey); };
        switch (row.outcome) {
        case Outcome::deleted:
            EXPECT_NO_THROW(onEWSWorker(discard));
            break;
        case Outcome::draftChanged:
            EXPECT_EQ(outgoingFailure(discard), OutgoingMailError::Kind::serverDraftChanged);
            break;
        case Outcome::responseError: {
            const EWSError error = ewsFailure(discard);
            EXPECT_EQ(error.kind(), EWSError::Kind::responseError);
            EXPECT_EQ(error.code(), QString::fromLatin1(*row.deleteCode));
            break;
        }
        }

        QList<RecordedRequest> deletes;
        for (const RecordedRequest &request : server.requests().mid(before)) {
            if (request.soapAction() == "DeleteItem")
                deletes.append(request);
        }
        ASSERT_EQ(deletes.size(), row.deletes);
        if (!deletes.isEmpty()) {
            EXPECT_TRUE(deletes.first().body.contains(
                "<m:DeleteItem DeleteType=\"MoveToDeletedItems\">\n"
                "  <m:ItemIds><t:ItemId Id=\"AAMkDraft=1\" ChangeKey=\"CQAAABYAdraft2\"/></m:ItemIds>\n"
                "</m:DeleteItem>"));
        }
    }
}
