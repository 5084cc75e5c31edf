#include "domain/EWSError.h"
#include "graph/GraphDates.h"
#include "graph/GraphRecordDecoding.h"
#include "graph/GraphRecordText.h"

#include "GraphTestSupport.h"
#include "QtPrinters.h"

#include <QLocale>

#include <functional>
#include <limits>

namespace {

using GraphRecordDecoding::decode;

// The EWSError that `work` throws; fails the test when it throws none.
EWSError graphRecordsThrownError(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EWSError &error) {
        return error;
    }
    ADD_FAILURE() << "expected an EWSError";
    return EWSError::notConfigured();
}

QDateTime graphRecordsUTC(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

GRecipient graphRecordsRecipient(std::optional<QString> name, std::optional<QString> address)
{
    return GRecipient {GEmailAddress {std::move(name), std::move(address)}};
}

} // namespace

TEST(GraphRecords, MessageDetailKeepsEveryListedMemberAsSentAndIgnoresTheRest)
{
    const GMessage message = decode<GMessage>(graphFixture("message-detail.json"));

    EXPECT_EQ(message.id, QStringLiteral("AAkALgAAAAAAHYQDEapmEc2byACqAC-EWg0AxnIAvB5fbUWf4XNcBFLNUwAAMEbaVwAA"));
    EXPECT_EQ(message.etag, QStringLiteral("W/\"CQAAABYAAADHcgC8Hl9tRZ/hc1wEUs1TAAAwR4Hg\""));
    EXPECT_EQ(message.odataType, QStringLiteral("#microsoft.graph.message"));
    EXPECT_EQ(message.subject, QStringLiteral("  Quarterly numbers ")) << "texts are not trimmed";
    EXPECT_EQ(message.isRead, false);
    EXPECT_EQ(message.isDraft, false);
    EXPECT_EQ(message.hasAttachments, true);
    EXPECT_EQ(message.receivedDateTime, QStringLiteral("2024-05-01T10:20:30Z"));
    EXPECT_EQ(message.internetMessageId, QStringLiteral("<DM6PR11MB45.namprd11.prod.outlook.com>"));
    EXPECT_EQ(
        message.from, graphRecordsRecipient(QStringLiteral("Dana Reyes"), QStringLiteral("dana@contoso.example")));
    ASSERT_TRUE(message.toRecipients.has_value());
    EXPECT_EQ(message.toRecipients->size(), 2);
    EXPECT_EQ(message.bccRecipients, QList<GRecipient>()) << "an empty list is present, not absent";
    EXPECT_EQ(message.replyTo->at(0).emailAddress->address, QStringLiteral("dana.replies@contoso.example"));
    EXPECT_EQ(message.body->contentType, QStringLiteral("html"));
    EXPECT_EQ(message.singleValueExtendedProperties,
        QList<GExtendedProperty>(
            {{QStringLiteral("String {00020329-0000-0000-c000-000000000046} Name QuorvexOperationId"),
                QStringLiteral("7D3C1A52-6E0B-4F37-9B8E-0C1F2A3B4C5D")}}));
    EXPECT_FALSE(message.meetingMessageType.has_value());
    EXPECT_FALSE(message.removed.has_value());
}

TEST(GraphRecords, DeltaPageCarriesRemovedEntriesAndTheExactLinkKeys)
{
    const auto page = decode<GCollection<GMessage>>(graphFixture("message-delta-page.json"));

    ASSERT_EQ(page.value.size(), 3);
    EXPECT_EQ(page.nextLink,
        QStringLiteral(
            "https://graph.microsoft.com/v1.0/me/mailFolders/inbox/messages/delta?$skiptoken=R0usmcCM996atia_s"));
    EXPECT_FALSE(page.deltaLink.has_value());
    EXPECT_EQ(page.value[0].from->emailAddress->name, QStringLiteral("Ivo Lang"));
    EXPECT_EQ(page.value[1].odataType, QStringLiteral("#microsoft.graph.eventMessageRequest"));
    EXPECT_EQ(page.value[1].from, graphRecordsRecipient(std::nullopt, QStringLiteral("mara@contoso.example")));

    GMessage removed;
    removed.id = QStringLiteral("AAMkAGUAAAwTW1AAAA=");
    removed.odataType = QStringLiteral("#microsoft.graph.message");
    removed.removed = GRemoved {QStringLiteral("deleted")};
    EXPECT_EQ(page.value[2], removed) << "a removed entry carries nothing else";
    GMessage onlyRemoved;
    onlyRemoved.id = QStringLiteral("x");
    onlyRemoved.removed = GRemoved{QStringLiteral("changed")};
    EXPECT_EQ(decode<GMessage>(R"({"id":"x","@removed":{"reason":"changed"}})"), onlyRemoved);

    // Links without the annotation prefix are not links.
    const auto unprefixed =
        decode<GCollection<GMessage>>(R"({"value":[],"nextLink":"https://x","deltaLink":"https://y"})");
    EXPECT_EQ(unprefixed, GCollection<GMessage>());
}

TEST(GraphRecords, FoldersAttachmentsAndEventsReadTheirPages)
{
    const auto folders = decode<GCollection<GFolder>>(graphFixture("mail-folders-page.json"));
    ASSERT_EQ(folders.value.size(), 2);
    EXPECT_EQ(folders.value[0],
        (GFolder {QStringLiteral("AQMkADYAAAIBDAAAAA=="), QStringLiteral("Inbox"),
            QStringLiteral("AQMkADYAAAIBCAAAAA=="), 60, 59, 2}));
    EXPECT_FALSE(folders.value[1].unreadItemCount.has_value()) << "null is absent";
    EXPECT_EQ(folders.value[1].totalItemCount, 1000) << "a whole number written with an exponent is a count";
    EXPECT_EQ(folders.nextLink, QStringLiteral("https://graph.microsoft.com/v1.0/me/mailFolders?%24skip=10"));

    const auto attachments = decode<GCollection<GAttachment>>(graphFixture("attachments-page.json"));
    ASSERT_EQ(attachments.value.size(), 2);
    EXPECT_EQ(attachments.value[0].size, Q_INT64_C(3000000000)) << "sizes are 64-bit";
    EXPECT_EQ(attachments.value[0].odataType, QStringLiteral("#microsoft.graph.fileAttachment"));
    EXPECT_EQ(attachments.value[0].isInline, false);
    EXPECT_FALSE(attachments.value[1].size.has_value());
    EXPECT_FALSE(attachments.value[1].contentType.has_value());

    const auto events = decode<GCollection<GEvent>>(graphFixture("calendar-view-page.json"));
    ASSERT_EQ(events.value.size(), 2);
    EXPECT_EQ(events.value[0].start,
        (GDateTimeTimeZone {QStringLiteral("2024-05-02T13:00:00.0000000"), QStringLiteral("UTC")}));
    EXPECT_EQ(events.value[0].location, GLocation {QStringLiteral("Room 4")});
    EXPECT_EQ(events.value[0].responseStatus, GResponseStatus {QStringLiteral("accepted")});
    EXPECT_EQ(events.value[1].isAllDay, true);
    EXPECT_FALSE(events.value[1].changeKey.has_value());

    const auto invite = decode<GEventMessageDetail>(graphFixture("event-message-detail.json"));
    EXPECT_EQ(invite.meetingMessageType, QStringLiteral("meetingRequest"));
    ASSERT_TRUE(invite.event.has_value());
    EXPECT_EQ(invite.event->id, QStringLiteral("AAMkAGI1AAAt9AHlAAA="));
    EXPECT_EQ(invite.event->responseStatus, GResponseStatus {QStringLiteral("notResponded")});
    EXPECT_EQ(decode<GEventMessageDetail>("{}"), GEventMessageDetail());
}

TEST(GraphRecords, OnlyIdentifierOrNullMembersLeaveTheRestAbsent)
{
    GMessage bare;
    bare.id = QStringLiteral("m");
    EXPECT_EQ(decode<GMessage>(R"({"id":"m"})"), bare);
    EXPECT_EQ(
        decode<GMessage>(R"({"id":"m","subject":null,"from":null,"toRecipients":null,"isRead":null,"body":null})"),
        bare);
    EXPECT_EQ(decode<GMessage>(R"({"id":"m","from":{},"body":{}})").from, GRecipient());
    GFolder bareFolder;
    bareFolder.id = QStringLiteral("f");
    EXPECT_EQ(decode<GFolder>(R"({"id":"f","totalItemCount":null})"), bareFolder);
    EXPECT_EQ(decode<GAttachment>(R"({"id":"a","size":9223372036854775807})").size, std::numeric_limits<qint64>::max());
    EXPECT_EQ(decode<GAttachment>(R"({"id":"a","size":-1})").size, -1) << "the record keeps what was sent";
    EXPECT_EQ(decode<GCollection<GAttachment>>(R"({"value":[]})"), GCollection<GAttachment>());
    EXPECT_EQ(decode<GMessage>(R"({"id":""})").id, QString()) << "an empty identifier is still a string";
}

TEST(GraphRecords, AWrongTypeOrMissingRequiredMemberRefusesTheWholeBody)
{
    struct Case {
        const char *body;
        std::function<void(const QByteArray &)> decodeBody;
        const char *description; // after "Graph response decoding failed: "
    };
    const auto message = [](const QByteArray &body) { decode<GMessage>(body); };
    const auto folder = [](const QByteArray &body) { decode<GFolder>(body); };
    const auto attachments = [](const QByteArray &body) { decode<GCollection<GAttachment>>(body); };
    const auto events = [](const QByteArray &body) { decode<GCollection<GEvent>>(body); };
    const auto invite = [](const QByteArray &body) { decode<GEventMessageDetail>(body); };
    const Case cases[] = {
        {R"({"id":"m","isRead":"true"})", message, "isRead: not a boolean"},
        {R"({"id":"m","isRead":1})", message, "isRead: not a boolean"},
        {R"({"subject":"no id"})", message, "id: missing"},
        {R"({"id":null})", message, "id: missing"},
        {R"({"id":42})", message, "id: not a string"},
        {R"({"id":"m","subject":{"text":"x"}})", message, "subject: not a string"},
        {R"({"id":"m","from":[]})", message, "from: not an object"},
        {R"({"id":"m","toRecipients":{}})", message, "toRecipients: not an array"},
        {R"({"id":"m","toRecipients":[{"emailAddress":{"address":"a@b"}},null]})", message,
            "toRecipients[1]: not an object"},
        {R"({"id":"m","ccRecipients":[{"emailAddress":{"address":7}}]})", message,
            "ccRecipients[0].emailAddress.address: not a string"},
        {R"({"id":"m","@removed":true})", message, "@removed: not an object"},
        {R"({"id":"m","singleValueExtendedProperties":[{"id":"p","value":1}]})", message,
            "singleValueExtendedProperties[0].value: not a string"},
        {R"({"id":"f","totalItemCount":"5"})", folder, "totalItemCount: not a number"},
        {R"({"id":"f","unreadItemCount":2.5})", folder, "unreadItemCount: not a 64-bit integer"},
        {R"({"id":"f","childFolderCount":9223372036854775808})", folder, "childFolderCount: not a 64-bit integer"},
        {R"({"id":"f","childFolderCount":true})", folder, "childFolderCount: not a number"},
        {R"({"@odata.nextLink":"https://graph.microsoft.com/v1.0/next"})", attachments, "value: missing"},
        {R"({"value":null})", attachments, "value: missing"},
        {R"({"value":{}})", attachments, "value: not an array"},
        {R"({"value":[{"id":"a"},{"name":"no id"}]})", attachments, "value[1].id: missing"},
        {R"({"value":[],"@odata.deltaLink":3})", attachments, "@odata.deltaLink: not a string"},
        {R"({"value":[{"id":"e","start":{"dateTime":20240502}}]})", events, "value[0].start.dateTime: not a string"},
        {R"({"value":[{"id":"e","isAllDay":"false"}]})", events, "value[0].isAllDay: not a boolean"},
        {R"({"event":{"subject":"no id"}})", invite, "event.id: missing"},
        {R"([{"id":"m"}])", message, "the body is not a JSON object"},
        {R"("id")", message, "the body is not valid JSON"},
        {"", message, "the body is not valid JSON"},
        {R"({"id":"m",})", message, "the body is not valid JSON"},
        {R"({"id":"m"} trailing)", message, "the body is not valid JSON"},
        {R"({"id":"f","totalItemCount":1e400})", folder, "the body is not valid JSON"},
    };
    for (const Case &row : cases) {
        const EWSError error = graphRecordsThrownError([&] { row.decodeBody(QByteArray(row.body)); });
        EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure) << row.body;
        EXPECT_TRUE(error.text().startsWith(
            QStringLiteral("Graph response decoding failed: ") + QLatin1String(row.description)))
            << row.body << " gave: " << error.text().toStdString();
    }
}

TEST(GraphRecords, HostileBodiesEndInTypedErrors)
{
    const auto refused = [](const QByteArray &body) {
        const EWSError error = graphRecordsThrownError([&] { decode<GCollection<GMessage>>(body); });
        return error.kind() == EWSError::Kind::parseFailure;
    };
    // Nesting far beyond what the JSON reader accepts, in a member the
    // records ignore and in one they read.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_TRUE(refused("{\"value\":[],\"x\":" + deep + "}"));
    EXPECT_TRUE(refused("{\"value\":" + deep + "}"));
    // Bytes that are not UTF-8 inside a string.
    EXPECT_TRUE(refused(QByteArray("{\"value\":[{\"id\":\"a\xff\xfe\"}]}")));
    EXPECT_TRUE(refused(QByteArray("{\"value\":[{\"id\":\"\xc0\xaf\"}]}")));
    // Numbers beyond what a double holds, and a long run of digits.
    EXPECT_TRUE(refused("{\"value\":[],\"n\":-1e999}"));
    EXPECT_TRUE(refused("{\"value\":[{\"id\":\"a\",\"isRead\":" + QByteArray(5000, '9') + "}]}"));
    QByteArray withNul = R"({"value":[{"id":"a"}])";
    withNul.append('\0').append('}');
    EXPECT_TRUE(refused(withNul));

    // Moderate nesting in an ignored member is just ignored, and of a
    // repeated member the last one counts, as it does for the server's other
    // readers.
    const QByteArray nested = QByteArray(500, '[') + QByteArray(500, ']');
    const auto page = decode<GCollection<GMessage>>(
        "{\"x\":" + nested + R"(,"value":[{"id":"first","id":"last","isRead":"true","isRead":false}]})");
    ASSERT_EQ(page.value.size(), 1);
    EXPECT_EQ(page.value[0].id, QStringLiteral("last"));
    EXPECT_EQ(page.value[0].isRead, false);
}

TEST(GraphRecords, MessagePageLeavesOutEntriesThatDoNotDecode)
{
    const auto result =
        GraphRecordDecoding::decodeMessagePageSkippingBadEntries(graphFixture("message-delta-page-bad-entry.json"));

    ASSERT_EQ(result.page.value.size(), 2);
    EXPECT_EQ(result.page.value[0].id, QStringLiteral("AAMkAGUAAAwTW2AAAA="));
    EXPECT_EQ(result.page.value[1].id, QStringLiteral("AAMkAGUAAAwTW4AAAA="));
    EXPECT_EQ(result.skippedMessageIDs, QStringList {QStringLiteral("AAMkAGUAAAwTW3AAAA=")});
    EXPECT_EQ(result.skippedWithoutID, 1);
    EXPECT_TRUE(
        result.page.deltaLink->startsWith(QStringLiteral("https://graph.microsoft.com/v1.0/me/mailFolders/inbox")));
    EXPECT_FALSE(result.page.nextLink.has_value());

    const auto odd = GraphRecordDecoding::decodeMessagePageSkippingBadEntries(R"({"value":[3,null,"x",{"id":7}]})");
    EXPECT_TRUE(odd.page.value.isEmpty());
    EXPECT_EQ(odd.skippedWithoutID, 4);

    // The page around the entries is still read strictly.
    for (const QByteArray &body : {QByteArray(R"({"@odata.deltaLink":"https://graph.microsoft.com/v1.0/d"})"),
             QByteArray(R"({"value":[],"@odata.nextLink":{}})"), QByteArray("not json")}) {
        const EWSError error =
            graphRecordsThrownError([&] { GraphRecordDecoding::decodeMessagePageSkippingBadEntries(body); });
        EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure) << body.toStdString();
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Graph response decoding failed: "))) << body.toStdString();
    }
    // The whole-page decoding of the same body refuses it.
    EXPECT_EQ(graphRecordsThrownError([] {
        decode<GCollection<GMessage>>(graphFixture("message-delta-page-bad-entry.json"));
    }).text(),
        QStringLiteral("Graph response decoding failed: value[1].isRead: not a boolean"));
}

TEST(GraphRecords, GraphDatesReadZonesOffsetsAndFractions)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QDateTime> expected;
    };
    const QDateTime tenTwenty = graphRecordsUTC(2024, 5, 1, 10, 20, 30);
    const QDateTime eightTwenty = graphRecordsUTC(2024, 5, 1, 8, 20, 30);
    const QDateTime fifteenTwenty = graphRecordsUTC(2024, 5, 1, 15, 20, 30);
    const Case cases[] = {
        {QStringLiteral("2024-05-01T10:20:30Z"), tenTwenty},
        {QStringLiteral("2024-05-01T10:20:30.1234567Z"), tenTwenty},
        {QStringLiteral("2024-05-01T10:20:30.0000000"), tenTwenty},
        {QStringLiteral("2024-05-01T10:20:30"), tenTwenty},
        {QStringLiteral("2024-05-01T10:20:30+02:00"), eightTwenty},
        {QStringLiteral("2024-05-01T10:20:30.5+02:00"), eightTwenty},
        {QStringLiteral("2024-05-01T10:20:30-05:00"), fifteenTwenty},
        {QStringLiteral("2024-05-01T10:20:30.999-05:00"), fifteenTwenty},
        {QStringLiteral("2024-05-01T22:30:00-09:30"), graphRecordsUTC(2024, 5, 2, 8, 0, 0)},
        {QStringLiteral("2024-12-31T23:59:59-00:00"), graphRecordsUTC(2024, 12, 31, 23, 59, 59)},
        {QStringLiteral("2024-02-29T00:00:00Z"), graphRecordsUTC(2024, 2, 29, 0, 0, 0)},
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("2024-05-01"), std::nullopt},
        {QStringLiteral("not a date"), std::nullopt},
        {QStringLiteral("2023-02-29T00:00:00Z"), std::nullopt},
        {QStringLiteral("2024-05-01T24:00:00Z"), std::nullopt},
        {QStringLiteral("2024-05-01T10:20:60Z"), std::nullopt},
        {QStringLiteral("2024-05-01T10:20:30+0200"), std::nullopt},
        {QStringLiteral("2024-05-01T10:20:30+02"), std::nullopt},
        {QStringLiteral("2024-05-01T10:20:30+24:00"), std::nullopt},
        {QStringLiteral("2024-05-01 10:20:30Z"), std::nullopt},
        {QStringLiteral("2024-5-01T10:20:30Z"), std::nullopt},
        {QStringLiteral("2024-05-01T10:20:30ZZ"), std::nullopt},
        {QStringLiteral("0000-01-01T00:00:00Z"), std::nullopt},
        {QStringLiteral("٢٠٢٤-05-01T10:20:30Z"), std::nullopt},
    };
    for (const Case &row : cases) {
        const std::optional<QDateTime> parsed = GraphDates::parseGraphDate(row.text);
        EXPECT_EQ(parsed, row.expected) << row.text.value_or(QStringLiteral("(none)")).toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
        }
    }
    // The strict reader itself refuses fractions and texts without a zone.
    EXPECT_EQ(GraphDates::isoFormatterDate(u"2024-05-01T10:20:30Z"), tenTwenty);
    EXPECT_FALSE(GraphDates::isoFormatterDate(u"2024-05-01T10:20:30.5Z").has_value());
    EXPECT_FALSE(GraphDates::isoFormatterDate(u"2024-05-01T10:20:30").has_value());
}

TEST(GraphRecords, RenderedDateTimesAreUTCWallClockTextWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QDateTime instant = graphRecordsUTC(2024, 5, 1, 8, 20, 30).addMSecs(750);
    EXPECT_EQ(GraphDates::isoRenderFormatterString(instant), QStringLiteral("2024-05-01T08:20:30"));
    EXPECT_EQ(GraphDates::isoRenderFormatterString(instant.toOffsetFromUtc(-5 * 3600)),
        QStringLiteral("2024-05-01T08:20:30"));
    EXPECT_EQ(GraphDates::isoRenderFormatterString(graphRecordsUTC(999, 1, 2, 3, 4, 5)),
        QStringLiteral("0999-01-02T03:04:05"));
    EXPECT_EQ(GraphDates::isoRenderFormatterString(QDateTime()), QString());
    QLocale::setDefault(previous);

    // What is rendered reads back as the same whole second.
    EXPECT_EQ(GraphDates::parseGraphDate(GraphDates::isoRenderFormatterString(instant)),
        graphRecordsUTC(2024, 5, 1, 8, 20, 30));
}

TEST(GraphRecords, RecipientNamesAndAddressLists)
{
    struct NameCase {
        std::optional<GRecipient> recipient;
        QString expected;
    };
    const NameCase names[] = {
        {graphRecordsRecipient(QStringLiteral(" \n Dana Reyes\t"), QStringLiteral("dana@x")),
            QStringLiteral("Dana Reyes")},
        {graphRecordsRecipient(QStringLiteral(" \n\u00A0"), QStringLiteral(" dana@x ")), QStringLiteral(" dana@x ")},
        {graphRecordsRecipient(std::nullopt, QStringLiteral("dana@x")), QStringLiteral("dana@x")},
        {graphRecordsRecipient(QString(), std::nullopt), QString()},
        {graphRecordsRecipient(std::nullopt, std::nullopt), QString()},
        {GRecipient(), QString()},
        {std::nullopt, QString()},
    };
    for (const NameCase &row : names)
        EXPECT_EQ(GraphRecordText::displayName(row.recipient), row.expected) << row.expected.toStdString();

    const QList<GRecipient> recipients = {
        graphRecordsRecipient(QStringLiteral("A"), QStringLiteral("a@x")),
        GRecipient(),
        graphRecordsRecipient(QStringLiteral("No address"), std::nullopt),
        graphRecordsRecipient(QStringLiteral("Empty"), QString()),
        graphRecordsRecipient(std::nullopt, QStringLiteral("B@X ")),
    };
    EXPECT_EQ(GraphRecordText::addressList(recipients), QStringList({QStringLiteral("a@x"), QStringLiteral("B@X ")}));
    EXPECT_EQ(GraphRecordText::addressList(std::nullopt), QStringList());
}

TEST(GraphRecords, NormalizedBodiesAreTheirVisibleText)
{
    struct Case {
        std::optional<GBody> body;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, QString()},
        {GBody(), QString()},
        {GBody {QStringLiteral("text"), QStringLiteral("  Line one\u200B\n\n\n  two \u2028three")},
            QStringLiteral("  Line one\n\n\n  two \nthree")},
        {GBody {std::nullopt, QStringLiteral("<b>kept as text</b>")}, QStringLiteral("<b>kept as text</b>")},
        {GBody {QStringLiteral("HTML"), QStringLiteral("<p>Hello</p><script>x()</script><p>wor\u00ADld</p>")},
            QStringLiteral("Hello\n\nworld")},
        {GBody {QStringLiteral("html"), std::nullopt}, QString()},
    };
    for (const Case &row : cases)
        EXPECT_EQ(GraphRecordText::normalizedBody(row.body), row.expected) << row.expected.toStdString();

    // A message as the server sends it: head, style and hidden paragraphs go.
    const GMessage message = decode<GMessage>(graphFixture("message-detail.json"));
    EXPECT_EQ(GraphRecordText::normalizedBody(message.body), QStringLiteral("Hi all,\n\nthe numbers are attached."));

    // Markup that does not parse still gives its text.
    const QString malformed =
        GraphRecordText::normalizedBody(GBody {QStringLiteral("html"), QStringLiteral("<<p>a &amp; b</")});
    EXPECT_TRUE(malformed.contains(QStringLiteral("a & b"))) << malformed.toStdString();
}

TEST(GraphRecords, CompositeAttachmentIDsSplitAtTheFirstSeparator)
{
    using GraphRecordText::CompositeAttachmentID;
    struct Case {
        QString composite;
        std::optional<CompositeAttachmentID> expected;
    };
    const QChar separator(0x1F);
    const Case cases[] = {
        {QStringLiteral("msg") + separator + QStringLiteral("att"),
            CompositeAttachmentID {QStringLiteral("msg"), QStringLiteral("att")}},
        {QStringLiteral("msg") + separator + QStringLiteral("att") + separator + QStringLiteral("x"),
            CompositeAttachmentID {QStringLiteral("msg"), QStringLiteral("att") + separator + QStringLiteral("x")}},
        {QStringLiteral("msgatt"), std::nullopt},
        {separator + QStringLiteral("att"), std::nullopt},
        {QStringLiteral("msg") + separator, std::nullopt},
        {QString(separator), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &row : cases)
        EXPECT_EQ(GraphRecordText::splitCompositeAttachmentID(row.composite), row.expected)
            << row.composite.toStdString();
    EXPECT_EQ(GraphRecordText::splitCompositeAttachmentID(
                  GraphRecordText::compositeAttachmentID(QStringLiteral("m/1"), QStringLiteral("a=="))),
        (CompositeAttachmentID {QStringLiteral("m/1"), QStringLiteral("a==")}));
}

TEST(GraphRecords, ErrorDetailReadsTheErrorObjectOnly)
{
    struct Case {
        QByteArray body;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {graphFixture("error-item-not-found.json"),
            QStringLiteral("ErrorItemNotFound: The specified object was not found in the store.")},
        {R"({"error":{"message":"Only a message."}})", QStringLiteral("Only a message.")},
        {R"({"error":{"code":"OnlyACode","message":""}})", QStringLiteral("OnlyACode")},
        {R"({"error":{"code":5,"message":["x"]}})", QString()},
        {R"({"error":{}})", QString()},
        {R"({"error":"invalid_grant"})", std::nullopt},
        {R"([{"error":{"code":"x"}}])", std::nullopt},
        {"Service Unavailable", std::nullopt},
        {"", std::nullopt},
        {QByteArray("{\"error\":{\"code\":\"\xff\"}}"), std::nullopt},
    };
    for (const Case &row : cases)
        EXPECT_EQ(GraphRecordText::errorDetail(row.body), row.expected) << row.body.toStdString();
}
