#include "ews/BodyListParser.h"
#include "ews/EWSEnvelope.h"
#include "ews/EWSMessageReading.h"
#include "ews/ItemDetailsParser.h"
#include "ews/MessageDetailParser.h"

#include "EWSLoopbackTest.h"

#include <functional>
#include <limits>

namespace {

// One line per attachment, so that a failure shows which field differs.
QStringList readingAttachmentLines(const QList<EWSAttachmentInfo> &attachments)
{
    QStringList lines;
    for (const EWSAttachmentInfo &attachment : attachments)
        lines.append(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                         .arg(attachment.id, attachment.name, attachment.contentType,
                              attachment.isFile ? QStringLiteral("file") : QStringLiteral("item"),
                              attachment.size ? QString::number(*attachment.size) : QStringLiteral("no size")));
    return lines;
}

// A GetItem answer with `items` as the content of one successful response
// message.
QByteArray readingAnswer(const QByteArray &items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:GetItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages><m:GetItemResponseMessage ResponseClass="Success"><m:ResponseCode>NoError</m:ResponseCode>
<m:Items>)" + items
           + R"(</m:Items></m:GetItemResponseMessage></m:ResponseMessages></m:GetItemResponse></s:Body></s:Envelope>)";
}

const QByteArray kReadingNotFoundAnswer = ewsFixture("GetItemAllNotFound.xml");

TEST(EWSMessageReadingParsers, TheMessageDetailKeepsTheBodyAsSentWithDisplayFormsAndListedAttachments)
{
    const EWSMessageDetail detail = MessageDetailParser::parse(ewsFixture("GetItemMessageDetail.xml"));
    EXPECT_EQ(detail.body, QStringLiteral("<html><body><p>Quarterly &amp; yearly</p>\n"
                                          "<p style=\"display:none\">tracking</p></body></html>"));
    EXPECT_TRUE(detail.bodyIsHTML);
    EXPECT_EQ(detail.itemClass, QStringLiteral("IPM.Note"));
    // A name that differs from its address is shown with it; the sender is no recipient.
    EXPECT_EQ(detail.toRecipients,
              (QStringList{QStringLiteral("Ada Lovelace <ada@example.org>"), QStringLiteral("grace@example.org")}));
    EXPECT_EQ(detail.ccRecipients, QStringList{QStringLiteral("Team Leads")});
    EXPECT_EQ(detail.bccRecipients, QStringList{QStringLiteral("audit@example.org")});
    EXPECT_EQ(detail.replyTo, QStringList{QStringLiteral("Finance Desk <finance@example.org>")});
    // Inline and unnamed attachments are left out; one without identifier is listed.
    EXPECT_EQ(readingAttachmentLines(detail.attachments),
              (QStringList{QStringLiteral("att-report | report Q3.pdf | application/pdf | file | 48213"),
                           QStringLiteral("att-forwarded | Re: Budget | message/rfc822 | item | no size"),
                           QStringLiteral(" | no-id.txt | text/plain | file | no size")}));
}

TEST(EWSMessageReadingParsers, MessageDetailBodiesStatusAndCharacterData)
{
    struct Row
    {
        const char *name;
        QByteArray items;
        QString body;
        bool isHTML;
        QString itemClass;
    };
    const std::vector<Row> rows{
        {"a text body loses only its outer white space",
         "<t:Message><t:ItemClass>IPM.Note</t:ItemClass><t:Body BodyType=\"Text\">\n  Hi,\n\n    indented  text\n "
         "</t:Body></t:Message>",
         QStringLiteral("Hi,\n\n    indented  text"), false, QStringLiteral("IPM.Note")},
        {"a body sent as CDATA is read with the text around it",
         "<t:Message><t:Body BodyType=\"HTML\"> <![CDATA[<p>Tom & Jerry</p>]]>&lt;br&gt; </t:Body></t:Message>",
         QStringLiteral("<p>Tom & Jerry</p><br>"), true, QString()},
        {"CDATA outside the body carries nothing",
         "<t:Message><t:ItemClass><![CDATA[IPM.Note]]></t:ItemClass><t:Body BodyType=\"Text\">x</t:Body></t:Message>",
         QStringLiteral("x"), false, QString()},
        {"an answer without body and without error gives an empty body", "<t:Message/>", QString(), false,
         QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EWSMessageDetail detail = MessageDetailParser::parse(readingAnswer(row.items));
        EXPECT_EQ(detail.body, row.body);
        EXPECT_EQ(detail.bodyIsHTML, row.isHTML);
        EXPECT_EQ(detail.itemClass, row.itemClass);
    }

    // An error fails the reading only when no body came.
    const EWSError notFound = thrownEWSError([] { MessageDetailParser::parse(kReadingNotFoundAnswer); });
    EXPECT_EQ(notFound.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(notFound.code(), QStringLiteral("ErrorItemNotFound"));
    EXPECT_EQ(notFound.text(), QStringLiteral("The specified object was not found in the store."));
    QByteArray bodyThenError = readingAnswer("<t:Message><t:Body BodyType=\"Text\">kept</t:Body></t:Message>");
    bodyThenError.replace("</m:ResponseMessages>",
                          "<m:GetItemResponseMessage ResponseClass=\"Error\"><m:ResponseCode>ErrorAccessDenied"
                          "</m:ResponseCode><m:Items/></m:GetItemResponseMessage></m:ResponseMessages>");
    EXPECT_EQ(MessageDetailParser::parse(bodyThenError).body, QStringLiteral("kept"));

    const EWSError broken = thrownEWSError([] { MessageDetailParser::parse("<Envelope><Body>"); });
    EXPECT_EQ(broken.kind(), EWSError::Kind::parseFailure);
}

TEST(EWSMessageReadingParsers, BodiesAreReducedToVisibleTextPerItem)
{
    const QHash<QString, QString> bodies = BodyListParser::parse(ewsFixture("GetItemBodies.xml"));
    // The item that was not found and the item without a body have no entry.
    EXPECT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies.value(QStringLiteral("body-html")), QStringLiteral("Lunch\u00a0at noon?"));
    EXPECT_EQ(bodies.value(QStringLiteral("body-text")), QStringLiteral("Line one\n    indented <not a tag>"));
    EXPECT_FALSE(bodies.contains(QStringLiteral("body-none")));

    // Broken markup still yields its text, not an error.
    const QHash<QString, QString> broken = BodyListParser::parse(readingAnswer(
        "<t:Message><t:ItemId Id=\"odd\"/><t:Body BodyType=\"HTML\">&lt;p&gt;unclosed &lt;b&gt;bold</t:Body></t:Message>"));
    EXPECT_EQ(broken.value(QStringLiteral("odd")), QStringLiteral("unclosed bold"));

    const EWSError allMissing = thrownEWSError([] { BodyListParser::parse(kReadingNotFoundAnswer); });
    EXPECT_EQ(allMissing.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(allMissing.code(), QStringLiteral("ErrorItemNotFound"));
    EXPECT_EQ(allMissing.text(), QStringLiteral("The specified object was not found in the store."));
    EXPECT_TRUE(BodyListParser::parse(readingAnswer("")).isEmpty());
    EXPECT_EQ(thrownEWSError([] { BodyListParser::parse("not xml"); }).kind(), EWSError::Kind::parseFailure);
}

TEST(EWSMessageReadingParsers, ItemDetailsCollectEachItemAndIgnoreWhatAnAttachedItemHolds)
{
    const QHash<QString, ItemDetails> details = ItemDetailsParser::parse(ewsFixture("GetItemDetails.xml"));
    ASSERT_EQ(details.size(), 2) << "the item that was not found is left out; the attached item is no message";

    const ItemDetails first = details.value(QStringLiteral("msg-1"));
    EXPECT_EQ(first.body, QStringLiteral("Hello Ada,\nthe numbers are in.\n\nTotals & charts"));
    EXPECT_EQ(first.recipients, QStringLiteral("ada@example.org; Analytics Team"));
    EXPECT_EQ(first.conversationId, QStringLiteral("conv-A"));
    EXPECT_EQ(first.internetMessageId, QStringLiteral("<totals-1@example.org>"));
    EXPECT_EQ(readingAttachmentLines(first.attachments),
              (QStringList{QStringLiteral("att-1a | totals.xlsx | "
                                          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet | file | "
                                          "20480"),
                           QStringLiteral("att-1b | Fwd: Forecast | message/rfc822 | item | no size")}));
    EXPECT_TRUE(first.attachmentMetadataIsComplete);

    const ItemDetails third = details.value(QStringLiteral("msg-3"));
    EXPECT_EQ(third.body, QStringLiteral("Dear team,\n  the   minutes are attached.\n\nThanks"));
    EXPECT_EQ(third.recipients, QStringLiteral("team@example.org"));
    EXPECT_EQ(third.conversationId, QString());
    EXPECT_EQ(third.internetMessageId, QStringLiteral("<minutes-3@example.org>"));
    EXPECT_TRUE(third.attachments.isEmpty()) << "an attachment without identifier cannot be fetched";
    EXPECT_TRUE(third.attachmentMetadataIsComplete);

    const EWSError allMissing = thrownEWSError([] { ItemDetailsParser::parse(kReadingNotFoundAnswer); });
    EXPECT_EQ(allMissing.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(allMissing.code(), QStringLiteral("ErrorItemNotFound"));
    EXPECT_EQ(allMissing.text(), QStringLiteral("The specified object was not found in the store."));

    // The SOAP envelope's Body is no message body: items asked for without
    // one get no text from the rest of the answer.
    const QHash<QString, ItemDetails> bodiless = ItemDetailsParser::parse(ewsFixture("GetItemConversationIds.xml"));
    ASSERT_EQ(bodiless.size(), 2);
    EXPECT_EQ(bodiless.value(QStringLiteral("conv-item-1")).body, QString());
    EXPECT_EQ(bodiless.value(QStringLiteral("conv-item-2")).body, QString());

    // An item listed twice keeps its last reading.
    const QHash<QString, ItemDetails> repeated = ItemDetailsParser::parse(
        readingAnswer("<t:Message><t:ItemId Id=\"dup\"/><t:ConversationId Id=\"old\"/></t:Message>"
                      "<t:Message><t:ItemId Id=\"dup\"/><t:ConversationId Id=\"new\"/></t:Message>"));
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated.value(QStringLiteral("dup")).conversationId, QStringLiteral("new"));
    EXPECT_EQ(repeated.value(QStringLiteral("dup")).body, QString());
}

TEST(EWSMessageReadingParsers, AnAttachmentSizeIsAWholeNonNegativeCountOrAbsent)
{
    const std::vector<std::pair<QString, std::optional<qint64>>> rows{
        {QStringLiteral("48213"), 48213},
        {QStringLiteral(" \n 12 "), 12},
        {QStringLiteral("+7"), 7},
        {QStringLiteral("0"), 0},
        {QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("12kB"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt},
        // A negative count is no size; the download would refuse it as oversized.
        {QStringLiteral("-5"), std::nullopt},
    };
    for (const auto &[text, size] : rows) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(EWSMessageReading::attachmentSize(text), size);
    }
}

TEST(EWSMessageReadingParsers, TheRequestLimitErrorNamesBothCounts)
{
    const EWSClient::RequestLimitError error = EWSClient::RequestLimitError::attachmentMetadata(11, 10);
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("Attachment indexing stopped: Exchange metadata requests are limited to 10 emails per "
                             "batch (received 11)."));
    EXPECT_EQ(QString::fromUtf8(error.what()), error.localizedDescription());
    EXPECT_EQ(error, EWSClient::RequestLimitError::attachmentMetadata(11, 10));
    EXPECT_FALSE(error == EWSClient::RequestLimitError::attachmentMetadata(12, 10));
    EXPECT_FALSE(error == EWSClient::RequestLimitError::attachmentMetadata(11, 20));
}

// The real client against the stand-in, signing in with Basic only.
class EWSMessageReadingTest : public EWSLoopbackTest
{
protected:
    EWSMessageReadingTest()
        : EWSLoopbackTest(QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"))
    {
    }

    void answerGetItem(const QByteArray &answer)
    {
        server.setScript(ReplyScript().onSoapAction("GetItem", xmlReply(answer)));
    }

    // The SOAP body the server received in the `index`-th request.
    QByteArray sentBody(int index = 0) const
    {
        const QList<RecordedRequest> requests = server.requests();
        if (index >= requests.size()) {
            ADD_FAILURE() << "no request " << index;
            return {};
        }
        EXPECT_EQ(requests.at(index).header("SOAPAction"),
                  QByteArray("\"http://schemas.microsoft.com/exchange/services/2006/messages/GetItem\""));
        return requests.at(index).body;
    }

    static QByteArray envelope(const QString &getItem)
    {
        return EWSEnvelope::wrap(QStringLiteral("Exchange2013_SP1"), getItem);
    }
};

TEST_F(EWSMessageReadingTest, AMessageDetailIsOneGetItemForTheEscapedIdentifier)
{
    answerGetItem(ewsFixture("GetItemMessageDetail.xml"));
    auto client = makeClient();
    const EWSMessageDetail detail
        = onEWSWorker([&] { return client->fetchMessageDetail(QStringLiteral("AA&<b>\"q\"'s&amp;")); });
    EXPECT_EQ(detail, MessageDetailParser::parse(ewsFixture("GetItemMessageDetail.xml")));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(sentBody(), envelope(QStringLiteral("<m:GetItem>\n"
                                                  "  <m:ItemShape>\n"
                                                  "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                                                  "    <t:BodyType>Best</t:BodyType>\n"
                                                  "    <t:AdditionalProperties>\n"
                                                  "      <t:FieldURI FieldURI=\"item:ItemClass\"/>\n"
                                                  "      <t:FieldURI FieldURI=\"item:Body\"/>\n"
                                                  "      <t:FieldURI FieldURI=\"item:Attachments\"/>\n"
                                                  "      <t:FieldURI FieldURI=\"message:ToRecipients\"/>\n"
                                                  "      <t:FieldURI FieldURI=\"message:CcRecipients\"/>\n"
                                                  "      <t:FieldURI FieldURI=\"message:ReplyTo\"/>\n"
                                                  "    </t:AdditionalProperties>\n"
                                                  "  </m:ItemShape>\n"
                                                  "  <m:ItemIds>\n"
                                                  "    <t:ItemId Id=\"AA&amp;&lt;b&gt;&quot;q&quot;'s&amp;amp;\"/>\n"
                                                  "  </m:ItemIds>\n"
                                                  "</m:GetItem>")));
}

TEST_F(EWSMessageReadingTest, EachBatchReadingSendsAllIdentifiersInOrderInOneRequest)
{
    const QStringList ids{QStringLiteral("id-2"), QStringLiteral("id-1"), QStringLiteral("id-2")};
    const QString itemIds = QStringLiteral("  <m:ItemIds>\n"
                                           "    <t:ItemId Id=\"id-2\"/>\n"
                                           "    <t:ItemId Id=\"id-1\"/>\n"
                                           "    <t:ItemId Id=\"id-2\"/>\n"
                                           "  </m:ItemIds>\n"
                                           "</m:GetItem>");
    const auto getItem = [&](bool best, const QStringList &fields) {
        QString body = QStringLiteral("<m:GetItem>\n  <m:ItemShape>\n    <t:BaseShape>IdOnly</t:BaseShape>\n");
        if (best)
            body += QStringLiteral("    <t:BodyType>Best</t:BodyType>\n");
        body += QStringLiteral("    <t:AdditionalProperties>\n");
        for (const QString &field : fields)
            body += QStringLiteral("      <t:FieldURI FieldURI=\"%1\"/>\n").arg(field);
        return body + QStringLiteral("    </t:AdditionalProperties>\n  </m:ItemShape>\n") + itemIds;
    };

    struct Row
    {
        const char *name;
        const char *fixture;
        std::function<void(EWSClient &)> read;
        QString request;
    };
    const std::vector<Row> rows{
        {"bodies", "GetItemBodies.xml",
         [&](EWSClient &client) {
             EXPECT_EQ(client.fetchBodies(ids), BodyListParser::parse(ewsFixture("GetItemBodies.xml")));
         },
         getItem(true, {QStringLiteral("item:Body")})},
        {"details", "GetItemDetails.xml",
         [&](EWSClient &client) {
             const QHash<QString, ItemDetails> details = client.fetchDetails(ids);
             EXPECT_EQ(details.keys().size(), 2);
             EXPECT_EQ(details.value(QStringLiteral("msg-1")).recipients,
                       QStringLiteral("ada@example.org; Analytics Team"));
         },
         getItem(true,
                 {QStringLiteral("item:Body"), QStringLiteral("item:Attachments"),
                  QStringLiteral("item:ConversationId"), QStringLiteral("message:ToRecipients"),
                  QStringLiteral("message:InternetMessageId")})},
        {"conversation ids", "GetItemConversationIds.xml",
         [&](EWSClient &client) {
             // An item without a conversation gets an empty one; the malformed id none.
             EXPECT_EQ(client.fetchConversationIDs(ids),
                       (QHash<QString, QString>{{QStringLiteral("conv-item-1"), QStringLiteral("AAQkADk0ZmU3")},
                                                {QStringLiteral("conv-item-2"), QString()}}));
         },
         getItem(false, {QStringLiteral("item:ConversationId")})},
        {"attachment metadata", "GetItemDetails.xml",
         [&](EWSClient &client) {
             const QHash<QString, QList<EWSAttachmentInfo>> attachments = client.fetchAttachmentMetadata(ids);
             EXPECT_EQ(attachments.size(), 2);
             EXPECT_EQ(readingAttachmentLines(attachments.value(QStringLiteral("msg-1"))).size(), 2);
             EXPECT_TRUE(attachments.contains(QStringLiteral("msg-3")));
             EXPECT_TRUE(attachments.value(QStringLiteral("msg-3")).isEmpty());
         },
         getItem(false, {QStringLiteral("item:Attachments")})},
    };
    auto client = makeClient();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int before = server.requests().size();
        answerGetItem(ewsFixture(row.fixture));
        onEWSWorker([&] { row.read(*client); });
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(sentBody(before), envelope(row.request));
    }
}

TEST_F(EWSMessageReadingTest, EmptyAndOversizedBatchesSendNothingAndAFullMetadataBatchGoesOut)
{
    answerGetItem(ewsFixture("GetItemDetails.xml"));
    auto client = makeClient();
    onEWSWorker([&] {
        EXPECT_TRUE(client->fetchBodies({}).isEmpty());
        EXPECT_TRUE(client->fetchDetails({}).isEmpty());
        EXPECT_TRUE(client->fetchConversationIDs({}).isEmpty());
        EXPECT_TRUE(client->fetchAttachmentMetadata({}).isEmpty());
    });
    EXPECT_TRUE(server.requests().isEmpty());

    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.append(QStringLiteral("item-%1").arg(i));
    try {
        onEWSWorker([&] { client->fetchAttachmentMetadata(eleven); });
        ADD_FAILURE() << "eleven identifiers were accepted";
    } catch (const EWSClient::RequestLimitError &error) {
        EXPECT_EQ(error, EWSClient::RequestLimitError::attachmentMetadata(11, 10));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    eleven.removeLast();
    onEWSWorker([&] { client->fetchAttachmentMetadata(eleven); });
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(sentBody().count("<t:ItemId "), 10);
}

TEST_F(EWSMessageReadingTest, ABatchOfOnlyMissingItemsFailsWithTheServersCodeAndMessage)
{
    answerGetItem(kReadingNotFoundAnswer);
    auto client = makeClient();
    const QStringList ids{QStringLiteral("gone-1"), QStringLiteral("gone-2"), QStringLiteral("gone-3")};
    const std::vector<std::pair<const char *, std::function<void()>>> reads{
        {"bodies", [&] { client->fetchBodies(ids); }},
        {"details", [&] { client->fetchDetails(ids); }},
        {"conversation ids", [&] { client->fetchConversationIDs(ids); }},
        {"attachment metadata", [&] { client->fetchAttachmentMetadata(ids); }},
        {"message detail", [&] { client->fetchMessageDetail(ids.first()); }},
    };
    for (const auto &[name, read] : reads) {
        SCOPED_TRACE(name);
        const EWSError error = ewsFailure(read);
        EXPECT_EQ(error.kind(), EWSError::Kind::responseError);
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("EWS error ErrorItemNotFound: The specified object was not found in the store."));
    }
    EXPECT_EQ(server.requests().size(), int(reads.size())) << "an error answer is not repeated";
}

} // namespace
