#include "ews/EWSEnvelope.h"
#include "ews/EWSGetFolder.h"
#include "ews/FolderListParser.h"
#include "platform/HttpTransport.h"

#include "EWSLoopbackTest.h"

namespace {

// `body` with `from` replaced; `from` must be there.
QByteArray foldersEdited(QByteArray body, const QByteArray &from, const QByteArray &to)
{
    EXPECT_TRUE(body.contains(from)) << from.toStdString();
    return body.replace(from, to);
}

QByteArray foldersAnswer(const QByteArray &operation, const QByteArray &responseMessages)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:)" + operation
           + R"(Response xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages>)"
           + responseMessages + "</m:ResponseMessages></m:" + operation + "Response></s:Body></s:Envelope>";
}

// One FindFolder page: a RootFolder with `rootAttributes` holding an
// IPF.Note folder per entry ("id" or "id:parent"); an empty entry is a
// folder without FolderId.
QByteArray foldersFindFolderPage(const QByteArray &rootAttributes, const QList<QByteArray> &entries)
{
    QByteArray folders;
    for (const QByteArray &entry : entries) {
        const qsizetype colon = entry.indexOf(':');
        const QByteArray id = colon < 0 ? entry : entry.left(colon);
        const QByteArray parent = colon < 0 ? QByteArray("root-id") : entry.mid(colon + 1);
        folders += "<t:Folder>";
        if (!id.isEmpty())
            folders += "<t:FolderId Id=\"" + id + "\" ChangeKey=\"ck-" + id + "\"/>";
        folders += "<t:ParentFolderId Id=\"" + parent
                   + "\"/><t:FolderClass>IPF.Note</t:FolderClass><t:DisplayName>Folder " + id
                   + "</t:DisplayName></t:Folder>\n";
    }
    const QByteArray root = rootAttributes.isNull() ? QByteArray()
                                                    : "<m:RootFolder " + rootAttributes + "><t:Folders>\n" + folders
                                                          + "</t:Folders></m:RootFolder>";
    return foldersAnswer("FindFolder", R"(<m:FindFolderResponseMessage ResponseClass="Success">
<m:ResponseCode>NoError</m:ResponseCode>)" + root + "</m:FindFolderResponseMessage>");
}

// The response messages of an IdOnly GetFolder answer, one per identifier.
QByteArray foldersIdOnlyMessages(const QList<QByteArray> &ids)
{
    QByteArray messages;
    for (const QByteArray &id : ids)
        messages += R"(<m:GetFolderResponseMessage ResponseClass="Success"><m:ResponseCode>NoError</m:ResponseCode>
<m:Folders><t:Folder><t:FolderId Id=")"
                    + id + R"(" ChangeKey="AQAAAA=="/></t:Folder></m:Folders></m:GetFolderResponseMessage>
)";
    return messages;
}

QByteArray foldersIdOnlyAnswer(const QList<QByteArray> &ids)
{
    return foldersAnswer("GetFolder", foldersIdOnlyMessages(ids));
}

const QByteArray kFoldersNotFoundMessage = R"(<m:GetFolderResponseMessage ResponseClass="Error">
<m:MessageText>The specified folder could not be found in the store.</m:MessageText>
<m:ResponseCode>ErrorFolderNotFound</m:ResponseCode><m:DescriptiveLinkKey>0</m:DescriptiveLinkKey><m:Folders/>
</m:GetFolderResponseMessage>
)";

class EWSFolderOperationsTest : public EWSLoopbackTest
{
};

TEST(EWSFolderInfoParser, EveryFieldComesFromTheAnswerAndNoneIsDefaulted)
{
    const QByteArray inbox = ewsFixture("GetFolderInbox.xml");
    QByteArray signedCounts = inbox;
    signedCounts.replace("<t:TotalCount>1204</t:TotalCount>", "<t:TotalCount>+1204</t:TotalCount>")
        .replace("<t:UnreadCount>17</t:UnreadCount>", "<t:UnreadCount>\n  0 </t:UnreadCount>");
    EXPECT_EQ(EWSGetFolder::parseResponse(signedCounts),
              (EWSFolderInfo{QStringLiteral("Posteingang & more"), 1204, 0, QStringLiteral("AQMk&inbox"), 3}));

    const QString omitted = QStringLiteral("GetFolder response omitted required folder identity or counts.");
    struct Row
    {
        const char *name;
        QByteArray from;
        QByteArray to;
    };
    const std::vector<Row> rows{
        {"no total count", "<t:TotalCount>1204</t:TotalCount>", ""},
        {"fractional count", "<t:UnreadCount>17</t:UnreadCount>", "<t:UnreadCount>17.0</t:UnreadCount>"},
        {"empty count", "<t:ChildFolderCount>3</t:ChildFolderCount>", "<t:ChildFolderCount/>"},
        {"negative count", "<t:ChildFolderCount>3</t:ChildFolderCount>", "<t:ChildFolderCount>-3</t:ChildFolderCount>"},
        {"count beyond 64 bits", "<t:TotalCount>1204</t:TotalCount>",
         "<t:TotalCount>99999999999999999999</t:TotalCount>"},
        {"empty folder id", "Id=\"AQMk&amp;inbox\"", "Id=\"\""},
        {"folder id without Id", "Id=\"AQMk&amp;inbox\"", ""},
        {"no name", "<t:DisplayName>Posteingang &amp; more</t:DisplayName>", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray body = inbox;
        ASSERT_TRUE(body.contains(row.from));
        body.replace(row.from, row.to);
        const EWSError error = ewsFailure([&] { EWSGetFolder::parseResponse(body); });
        EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
        EXPECT_EQ(error.text(), omitted);
    }

    // A calendar answers the default shape without item counts.
    const EWSError calendar
        = ewsFailure([] { EWSGetFolder::parseResponse(ewsFixture("GetFolderCalendarWithoutCounts.xml")); });
    EXPECT_EQ(calendar.text(), omitted);
}

TEST(EWSFolderListParser, ReadsFoldersAndTheRootFoldersPagingAttributes)
{
    FolderListParser parser;
    const QList<EWSFolder> folders = parser.parse(ewsFixture("FindFolderPage1.xml"));
    ASSERT_EQ(folders.size(), 7);
    EXPECT_EQ(folders[1], (EWSFolder{QStringLiteral("projects-id"), QStringLiteral("AQAAABYAAAAj"),
                                     QStringLiteral("Projects & Plans"), QStringLiteral("IPF.Note"), true,
                                     QStringLiteral("inbox-id")}))
        << "the parent's FolderId is not the folder's own";
    EXPECT_TRUE(folders[5].isMailFolder) << "a folder without class holds mail";
    EXPECT_EQ(folders[5].folderClass, QString());
    EXPECT_FALSE(folders[6].isMailFolder) << "a calendar";
    EXPECT_EQ(folders[6].folderClass, QStringLiteral("IPF.Appointment"));
    EXPECT_FALSE(parser.includesLastItemInRange());
    EXPECT_EQ(parser.indexedPagingOffset(), std::optional<int>(7));
    EXPECT_TRUE(parser.sawRootFolder());
    EXPECT_TRUE(parser.rootFolderReportedCompleteness());

    FolderListParser second;
    const QList<EWSFolder> more = second.parse(ewsFixture("FindFolderPage2.xml"));
    ASSERT_EQ(more.size(), 5);
    EXPECT_FALSE(more[3].isMailFolder) << "a Folder of another class";
    EXPECT_FALSE(more[4].isMailFolder) << "a search folder, even of class IPF.Note";
    EXPECT_TRUE(second.includesLastItemInRange());

    struct Row
    {
        const char *name;
        QByteArray attributes;
        bool reported;
        bool includesLast;
        std::optional<int> offset;
    };
    const std::vector<Row> rows{
        {"capitals", R"(IncludesLastItemInRange="TRUE" IndexedPagingOffset="+5")", true, true, 5},
        {"one is not true", R"(IncludesLastItemInRange="1" IndexedPagingOffset="-2")", true, false, -2},
        {"untrimmed offset", R"(IncludesLastItemInRange="false" IndexedPagingOffset=" 5")", true, false, std::nullopt},
        {"no offset", R"(IncludesLastItemInRange="false")", true, false, std::nullopt},
        {"empty offset", R"(IncludesLastItemInRange="false" IndexedPagingOffset="")", true, false, std::nullopt},
        {"no completeness", R"(IndexedPagingOffset="3")", false, true, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FolderListParser page;
        EXPECT_EQ(page.parse(foldersFindFolderPage(row.attributes, {"a", "", "b"})).size(), 2);
        EXPECT_EQ(page.droppedFolders(), 1);
        EXPECT_TRUE(page.sawRootFolder());
        EXPECT_EQ(page.rootFolderReportedCompleteness(), row.reported);
        EXPECT_EQ(page.includesLastItemInRange(), row.includesLast);
        EXPECT_EQ(page.indexedPagingOffset(), row.offset);
    }

    FolderListParser refused;
    const EWSError error = ewsFailure([&] { refused.parse(foldersAnswer("GetFolder", kFoldersNotFoundMessage)); });
    EXPECT_EQ(error.code(), QStringLiteral("ErrorFolderNotFound"));
    EXPECT_EQ(error.text(), QStringLiteral("The specified folder could not be found in the store."));
}

TEST_F(EWSFolderOperationsTest, SyncFoldersLeaveOutTheInboxAndEverythingBelowTheExcludedFolders)
{
    const QList<QByteArray> excluded2013{"sent-id",   "deleted-id", "junk-id",
                                         "drafts-id", "outbox-id",  "conversations-id"};
    server.setScript(ReplyScript()
                         .onSoapAction("FindFolder", xmlReply(ewsFixture("FindFolderPage1.xml")), 1)
                         .onSoapAction("FindFolder", xmlReply(ewsFixture("FindFolderPage2.xml")), 2)
                         .onSoapAction("GetFolder", xmlReply(foldersIdOnlyAnswer({"inbox-id"})), 1)
                         .onSoapAction("GetFolder", xmlReply(foldersIdOnlyAnswer(excluded2013)), 2));
    auto client = makeClient(QStringLiteral("Exchange2013_SP1"));
    MailTransport &transport = *client;
    const MailFolderEnumeration enumeration = onEWSWorker([&] { return transport.findMailFoldersForSync(); });

    QStringList included;
    for (const EWSFolder &folder : enumeration.folders)
        included.append(folder.id);
    EXPECT_EQ(included, (QStringList{QStringLiteral("projects-id"), QStringLiteral("calendar-id"),
                                     QStringLiteral("notes-id"), QStringLiteral("unread-id")}));
    EXPECT_EQ(enumeration.folders.first().displayName, QStringLiteral("Projects 2027"))
        << "the later page's data at the first page's place";
    EXPECT_EQ(enumeration.folders.first().changeKey, QStringLiteral("AQAAABYAAAAx"));
    EXPECT_FALSE(enumeration.folders[1].isMailFolder) << "other classes are listed, marked as such";
    EXPECT_EQ(enumeration.allFolderIds.size(), 11);
    for (const char *id : {"inbox-id", "sent-id", "deleted-id", "old-id", "older-id", "junk-id", "conversations-id"})
        EXPECT_TRUE(enumeration.allFolderIds.contains(QLatin1String(id))) << id;
    EXPECT_EQ(enumeration.excludedFolderIds.size(), 6);

    const QList<QByteArray> findBodies = requestBodies(server, "FindFolder");
    ASSERT_EQ(findBodies.size(), 2);
    EXPECT_TRUE(findBodies[0].contains("<m:FindFolder Traversal=\"Deep\">"));
    EXPECT_TRUE(findBodies[0].contains(
        "<m:IndexedPageFolderView MaxEntriesReturned=\"500\" Offset=\"0\" BasePoint=\"Beginning\"/>"));
    EXPECT_TRUE(findBodies[0].contains("<t:DistinguishedFolderId Id=\"msgfolderroot\"/>"));
    EXPECT_TRUE(findBodies[0].contains("<t:BaseShape>IdOnly</t:BaseShape>\n    <t:AdditionalProperties>\n"
                                       "      <t:FieldURI FieldURI=\"folder:DisplayName\"/>\n"
                                       "      <t:FieldURI FieldURI=\"folder:FolderClass\"/>\n"
                                       "      <t:FieldURI FieldURI=\"folder:ParentFolderId\"/>\n"));
    EXPECT_TRUE(findBodies[1].contains("MaxEntriesReturned=\"500\" Offset=\"7\"")) << "the server's paging offset";

    const QList<QByteArray> getBodies = requestBodies(server, "GetFolder");
    ASSERT_EQ(getBodies.size(), 2);
    EXPECT_TRUE(getBodies[0].contains("<t:BaseShape>IdOnly</t:BaseShape>"));
    EXPECT_TRUE(getBodies[0].contains("<m:FolderIds>\n    <t:DistinguishedFolderId Id=\"inbox\"/>\n  </m:FolderIds>"));
    EXPECT_TRUE(getBodies[1].contains("<t:DistinguishedFolderId Id=\"sentitems\"/>\n"
                                      "    <t:DistinguishedFolderId Id=\"deleteditems\"/>\n"
                                      "    <t:DistinguishedFolderId Id=\"junkemail\"/>\n"
                                      "    <t:DistinguishedFolderId Id=\"drafts\"/>\n"
                                      "    <t:DistinguishedFolderId Id=\"outbox\"/>\n"
                                      "    <t:DistinguishedFolderId Id=\"conversationhistory\"/>\n"));
}

TEST_F(EWSFolderOperationsTest, BeforeExchange2013ConversationHistoryIsAFolderLikeAnyOther)
{
    server.setScript(ReplyScript()
                         .onSoapAction("FindFolder", xmlReply(ewsFixture("FindFolderPage1.xml")), 1)
                         .onSoapAction("FindFolder", xmlReply(ewsFixture("FindFolderPage2.xml")), 2)
                         .onSoapAction("GetFolder", xmlReply(foldersIdOnlyAnswer({"inbox-id"})), 1)
                         .onSoapAction("GetFolder",
                                       xmlReply(foldersIdOnlyAnswer(
                                           {"sent-id", "deleted-id", "junk-id", "drafts-id", "outbox-id"})),
                                       2));
    auto client = makeClient(QStringLiteral("Exchange2010_SP2"));
    const MailFolderEnumeration enumeration = onEWSWorker([&] { return client->findMailFoldersForSync(3); });
    QStringList included;
    for (const EWSFolder &folder : enumeration.folders)
        included.append(folder.id);
    EXPECT_EQ(included, (QStringList{QStringLiteral("projects-id"), QStringLiteral("calendar-id"),
                                     QStringLiteral("conversations-id"), QStringLiteral("notes-id"),
                                     QStringLiteral("unread-id")}));
    const QByteArray excludedRequest = requestBodies(server, "GetFolder").last();
    EXPECT_FALSE(excludedRequest.contains("conversationhistory"));
    EXPECT_TRUE(excludedRequest.contains("<t:DistinguishedFolderId Id=\"outbox\"/>\n  </m:FolderIds>"));
    EXPECT_TRUE(requestBodies(server, "FindFolder").first().contains("MaxEntriesReturned=\"3\""));
}

TEST_F(EWSFolderOperationsTest, TheAncestorWalkReachesSixtyThreeLevelsAndEndsOnACycle)
{
    // A chain below Deleted Items: c1 is its child, c64 its 64th-level
    // descendant; x and y name each other as parents.
    QList<QByteArray> entries{"deleted-id"};
    QByteArray parent = "deleted-id";
    for (int level = 1; level <= 64; ++level) {
        const QByteArray id = "c" + QByteArray::number(level);
        entries.append(id + ":" + parent);
        parent = id;
    }
    entries.append("x:y");
    entries.append("y:x");
    server.setScript(
        ReplyScript()
            .onSoapAction("FindFolder", xmlReply(foldersFindFolderPage(R"(IncludesLastItemInRange="true")", entries)))
            .onSoapAction("GetFolder", xmlReply(foldersIdOnlyAnswer({"inbox-id"})), 1)
            .onSoapAction("GetFolder",
                          xmlReply(foldersIdOnlyAnswer({"sent-id", "deleted-id", "junk-id", "drafts-id",
                                                        "outbox-id", "conversations-id"})),
                          2));
    auto client = makeClient();
    const MailFolderEnumeration enumeration = onEWSWorker([&] { return client->findMailFoldersForSync(500); });
    QStringList included;
    for (const EWSFolder &folder : enumeration.folders)
        included.append(folder.id);
    EXPECT_EQ(included, (QStringList{QStringLiteral("c64"), QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(enumeration.allFolderIds.size(), 67);
}

TEST_F(EWSFolderOperationsTest, FindFolderPagesUntilTheLastAndRefusesPagesThatCannotBeTrusted)
{
    const QString emptyPage = QStringLiteral("FindFolder reported more pages but returned an empty page.");
    const QString noProgress = QStringLiteral("FindFolder paging offset did not advance.");
    const QString incomplete = QStringLiteral("FindFolder response did not report a complete RootFolder result.");
    struct Row
    {
        const char *name;
        int maxCount;
        QList<QByteArray> pages;
        QList<QByteArray> expectedViews; // MaxEntriesReturned and Offset of each request
        std::optional<QStringList> folders;
        QString failure;
    };
    const std::vector<Row> rows{
        {"no page size",
         0,
         {foldersFindFolderPage(R"(IncludesLastItemInRange="false" IndexedPagingOffset="1")", {"a"}),
          foldersFindFolderPage(R"(IncludesLastItemInRange="TRUE")", {"b"})},
         {R"(MaxEntriesReturned="1" Offset="0")", R"(MaxEntriesReturned="1" Offset="1")"},
         QStringList{QStringLiteral("a"), QStringLiteral("b")},
         {}},
        {"negative page size, offset from the page's count",
         -4,
         {foldersFindFolderPage(R"(IncludesLastItemInRange="1")", {"a", "b"}),
          foldersFindFolderPage(R"(IncludesLastItemInRange="true")", {"c"})},
         {R"(MaxEntriesReturned="1" Offset="0")", R"(MaxEntriesReturned="1" Offset="2")"},
         QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         {}},
        {"an empty last page", 10, {foldersFindFolderPage(R"(IncludesLastItemInRange="true")", {})}, {}, QStringList{}, {}},
        {"an empty page before the last",
         10,
         {foldersFindFolderPage(R"(IncludesLastItemInRange="false")", {})},
         {},
         std::nullopt,
         emptyPage},
        {"offset in place",
         10,
         {foldersFindFolderPage(R"(IncludesLastItemInRange="false" IndexedPagingOffset="2")", {"a", "b"}),
          foldersFindFolderPage(R"(IncludesLastItemInRange="false" IndexedPagingOffset="2")", {"c"})},
         {},
         std::nullopt,
         noProgress},
        {"offset backwards",
         10,
         {foldersFindFolderPage(R"(IncludesLastItemInRange="false" IndexedPagingOffset="0")", {"a"})},
         {},
         std::nullopt,
         noProgress},
        {"no RootFolder", 10, {foldersFindFolderPage(QByteArray(), {})}, {}, std::nullopt, incomplete},
        {"no completeness", 10, {foldersFindFolderPage(R"(IndexedPagingOffset="1")", {"a"})}, {}, std::nullopt, incomplete},
        {"a folder without FolderId",
         10,
         {foldersFindFolderPage(R"(IncludesLastItemInRange="true")", {"a", "", ""})},
         {},
         std::nullopt,
         QStringLiteral("FindFolder omitted 2 folder(s) without a FolderId.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer pages(certificate());
        ReplyScript script;
        for (int call = 0; call < row.pages.size(); ++call)
            script.onSoapAction("FindFolder", xmlReply(row.pages[call]), call + 1);
        pages.setScript(script);
        auto client = makeClient(pages, QStringLiteral("Exchange2013_SP1"));
        const auto find = [&] { return client->findFolders(QStringLiteral("msgfolderroot"), row.maxCount); };
        if (row.folders) {
            QStringList ids;
            for (const EWSFolder &folder : onEWSWorker(find))
                ids.append(folder.id);
            EXPECT_EQ(ids, *row.folders);
        } else {
            const EWSError error = ewsFailure([&] { find(); });
            EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
            EXPECT_EQ(error.text(), row.failure);
        }
        const QList<QByteArray> sent = requestBodies(pages, "FindFolder");
        EXPECT_EQ(sent.size(), row.pages.size());
        for (int index = 0; index < row.expectedViews.size() && index < sent.size(); ++index)
            EXPECT_TRUE(sent[index].contains(row.expectedViews[index])) << sent[index].toStdString();
    }
}

TEST_F(EWSFolderOperationsTest, EveryDistinguishedNameMustResolveToItsOwnFolder)
{
    const QString unresolved = QStringLiteral("GetFolder did not resolve every distinguished folder identity.");
    struct Row
    {
        const char *name;
        QByteArray answer;
        EWSError::Kind kind;
        QString text;
    };
    const std::vector<Row> rows{
        {"one folder for two names", foldersIdOnlyAnswer({"inbox-id"}), EWSError::Kind::parseFailure, unresolved},
        {"the same folder twice", foldersIdOnlyAnswer({"inbox-id", "inbox-id"}), EWSError::Kind::parseFailure,
         unresolved},
        {"a folder without identifier",
         foldersEdited(foldersIdOnlyAnswer({"inbox-id", "x"}), R"(<t:FolderId Id="x" ChangeKey="AQAAAA=="/>)", ""),
         EWSError::Kind::parseFailure, unresolved},
        {"the last name not found",
         foldersAnswer("GetFolder", foldersIdOnlyMessages({"inbox-id"}) + kFoldersNotFoundMessage),
         EWSError::Kind::responseError, QStringLiteral("The specified folder could not be found in the store.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.answerAlways(xmlReply(row.answer));
        auto client = makeClient();
        const EWSError error = ewsFailure(
            [&] { client->distinguishedFolderIds({QStringLiteral("inbox"), QStringLiteral("sentitems")}); });
        EXPECT_EQ(error.kind(), row.kind);
        EXPECT_EQ(error.text(), row.text);
    }

    // A failed lookup fails the whole enumeration.
    server.setScript(ReplyScript()
                         .onSoapAction("FindFolder", xmlReply(ewsFixture("FindFolderPage2.xml")))
                         .onSoapAction("GetFolder", xmlReply(foldersAnswer("GetFolder", kFoldersNotFoundMessage))));
    auto client = makeClient();
    EXPECT_EQ(ewsFailure([&] { client->findMailFoldersForSync(500); }).code(),
              QStringLiteral("ErrorFolderNotFound"));
}

TEST_F(EWSFolderOperationsTest, CreateFolderSendsTheEscapedNameAndReturnsItUnchanged)
{
    const QString name = QStringLiteral("R&D <2027> \"Plans\" & Tom's");
    server.setScript(ReplyScript().onSoapAction("CreateFolder", xmlReply(ewsFixture("CreateFolderCreated.xml"))));
    auto client = makeClient();
    MailTransport &transport = *client;

    EXPECT_EQ(onEWSWorker([&] { return transport.createFolder(name, std::nullopt); }),
              (EWSFolder{QStringLiteral("new-folder&1"), QStringLiteral("AQAAABYAAAAz"), name,
                         QStringLiteral("IPF.Note"), true, QString()}));
    EXPECT_EQ(server.requests().last().body,
              EWSEnvelope::wrap(QStringLiteral("Exchange2013_SP1"),
                                QStringLiteral("<m:CreateFolder>\n"
                                               "  <m:ParentFolderId>\n"
                                               "    <t:DistinguishedFolderId Id=\"msgfolderroot\"/>\n"
                                               "  </m:ParentFolderId>\n"
                                               "  <m:Folders>\n"
                                               "    <t:Folder>\n"
                                               "      <t:FolderClass>IPF.Note</t:FolderClass>\n"
                                               "      <t:DisplayName>R&amp;D &lt;2027&gt; &quot;Plans&quot; &amp; "
                                               "Tom's</t:DisplayName>\n"
                                               "    </t:Folder>\n"
                                               "  </m:Folders>\n"
                                               "</m:CreateFolder>")));

    const EWSFolder child = onEWSWorker([&] { return transport.createFolder(name, QStringLiteral("p&<1>")); });
    EXPECT_EQ(child.parentId, QStringLiteral("p&<1>"));
    EXPECT_TRUE(server.requests().last().body.contains(
        "<m:ParentFolderId>\n    <t:FolderId Id=\"p&amp;&lt;1&gt;\"/>\n  </m:ParentFolderId>"));
    onEWSWorker([&] { return transport.createFolder(name, QString()); });
    EXPECT_TRUE(server.requests().last().body.contains("<t:FolderId Id=\"\"/>")) << "an empty parent is a parent";
}

TEST_F(EWSFolderOperationsTest, ACreateFolderAnswerMustNameTheNewFolder)
{
    const QByteArray created = ewsFixture("CreateFolderCreated.xml");
    const QByteArray newFolder = R"(<t:FolderId Id="new-folder&amp;1" ChangeKey="AQAAABYAAAAz"/>)";
    server.setScript(
        ReplyScript()
            .onSoapAction("CreateFolder",
                          xmlReply(foldersEdited(created, "<t:Folder>",
                                                 "<t:Folder><t:DisplayName>no id</t:DisplayName></t:Folder>\n"
                                                 "<t:Folder>")),
                          1)
            .onSoapAction("CreateFolder", xmlReply(foldersEdited(created, "Id=\"new-folder&amp;1\"", "Id=\"\"")), 2)
            .onSoapAction("CreateFolder", xmlReply(foldersEdited(created, newFolder, "")), 3)
            .onSoapAction("CreateFolder", xmlReply(ewsFixture("CreateFolderNameTaken.xml")), 4)
            .onSoapAction("CreateFolder", brokenAnswer(), 5));
    auto client = makeClient();
    EXPECT_EQ(onEWSWorker([&] { return client->createFolder(QStringLiteral("A"), std::nullopt); }).id,
              QStringLiteral("new-folder&1"))
        << "a folder element without identifier is skipped";
    for (const char *name : {"empty id", "a folder element without identifier only"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ewsFailure([&] { client->createFolder(QStringLiteral("A"), std::nullopt); }).text(),
                  QStringLiteral("CreateFolder response contained no folder id."));
    }
    const EWSError taken = ewsFailure([&] { client->createFolder(QStringLiteral("A"), std::nullopt); });
    EXPECT_EQ(taken.code(), QStringLiteral("ErrorFolderExists"));
    EXPECT_THROW(onEWSWorker([&] { return client->createFolder(QStringLiteral("A"), std::nullopt); }),
                 HttpTransportError);
    EXPECT_EQ(server.requests().size(), 5) << "a create whose answer was lost is not sent again";
}

TEST_F(EWSFolderOperationsTest, RenameAndDeleteSendOneCheckedWrite)
{
    server.setScript(ReplyScript()
                         .onSoapAction("UpdateFolder", xmlReply(ewsFixture("UpdateFolderRenamed.xml")), 1)
                         .onSoapAction("UpdateFolder",
                                       xmlReply(foldersEdited(ewsFixture("DeleteFolderNotFound.xml"),
                                                              "DeleteFolder", "UpdateFolder")),
                                       2)
                         .onSoapAction("DeleteFolder", xmlReply(ewsFixture("DeleteFolderMoved.xml")), 1)
                         .onSoapAction("DeleteFolder", xmlReply(ewsFixture("DeleteFolderNotFound.xml")), 2)
                         .onSoapAction("DeleteFolder", xmlReply(foldersAnswer("DeleteFolder", "")), 3));
    auto client = makeClient();
    MailTransport &transport = *client;

    onEWSWorker([&] { transport.renameFolder(QStringLiteral("folder&7"), QStringLiteral("<Q3> & \"more\"")); });
    EXPECT_EQ(server.requests().last().body,
              EWSEnvelope::wrap(QStringLiteral("Exchange2013_SP1"),
                                QStringLiteral("<m:UpdateFolder>\n"
                                               "  <m:FolderChanges>\n"
                                               "    <t:FolderChange>\n"
                                               "      <t:FolderId Id=\"folder&amp;7\"/>\n"
                                               "      <t:Updates>\n"
                                               "        <t:SetFolderField>\n"
                                               "          <t:FieldURI FieldURI=\"folder:DisplayName\"/>\n"
                                               "          <t:Folder>\n"
                                               "            <t:DisplayName>&lt;Q3&gt; &amp; &quot;more&quot;"
                                               "</t:DisplayName>\n"
                                               "          </t:Folder>\n"
                                               "        </t:SetFolderField>\n"
                                               "      </t:Updates>\n"
                                               "    </t:FolderChange>\n"
                                               "  </m:FolderChanges>\n"
                                               "</m:UpdateFolder>")))
        << "no change key: the server checks no version";
    EXPECT_EQ(ewsFailure([&] { transport.renameFolder(QStringLiteral("gone"), QStringLiteral("x")); }).code(),
              QStringLiteral("ErrorFolderNotFound"));

    onEWSWorker([&] { transport.deleteFolderToDeletedItems(QStringLiteral("folder&7")); });
    EXPECT_TRUE(server.requests().last().body.contains("<m:DeleteFolder DeleteType=\"MoveToDeletedItems\">\n"
                                                       "  <m:FolderIds>\n"
                                                       "    <t:FolderId Id=\"folder&amp;7\"/>\n"
                                                       "  </m:FolderIds>\n"
                                                       "</m:DeleteFolder>"));
    EXPECT_EQ(ewsFailure([&] { transport.deleteFolderToDeletedItems(QStringLiteral("gone")); }).code(),
              QStringLiteral("ErrorFolderNotFound"))
        << "a folder that is not there is reported";
    EXPECT_EQ(ewsFailure([&] { transport.deleteFolderToDeletedItems(QStringLiteral("x")); }).text(),
              QStringLiteral("The response contained no successful EWS response code."));
}

TEST_F(EWSFolderOperationsTest, FolderWritesAreChargedToTheBudgetAndReadsAreNot)
{
    server.setScript(ReplyScript()
                         .onSoapAction("UpdateFolder", xmlReply(ewsFixture("UpdateFolderRenamed.xml")))
                         .onSoapAction("GetFolder", xmlReply(ewsFixture("GetFolderInbox.xml"))));
    auto client = makeClient();
    onEWSWorker([&] {
        for (int write = 0; write < EWSMutationBudget::limit; ++write)
            client->renameFolder(QStringLiteral("folder-7"), QStringLiteral("x"));
    });
    for (const auto &write : std::vector<std::pair<const char *, std::function<void()>>>{
             {"CreateFolder", [&] { client->createFolder(QStringLiteral("A"), std::nullopt); }},
             {"DeleteFolder", [&] { client->deleteFolderToDeletedItems(QStringLiteral("folder-7")); }},
             {"UpdateFolder", [&] { client->renameFolder(QStringLiteral("folder-7"), QStringLiteral("y")); }}}) {
        const EWSError refused = ewsFailure(write.second);
        EXPECT_EQ(refused.kind(), EWSError::Kind::mutationLimitExceeded);
        EXPECT_EQ(refused.text(), QLatin1String(write.first));
    }
    EXPECT_EQ(onEWSWorker([&] { return client->fetchFolderInfo(QStringLiteral("folder-7")); }).unreadCount, 17);
    EXPECT_EQ(server.requests().size(), EWSMutationBudget::limit + 1);
}

} // namespace
