#include "accounts/MailAttachmentDownloadPolicy.h"
#include "ews/AttachmentContentParser.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

#include "EWSLoopbackTest.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <variant>

#include <sys/stat.h>

namespace {

using std::chrono::milliseconds;

// What the fixture GetAttachmentFile.xml carries, base64 in lines of 76.
QByteArray attachmentFixtureContent()
{
    QByteArray content = "Minutes of the meeting\r\n";
    for (int value = 0; value < 256; ++value)
        content += char(value);
    return content;
}

// A GetAttachment answer around `messages` (response messages).
QByteArray attachmentAnswer(const QByteArray &messages)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:GetAttachmentResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages" xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
<m:ResponseMessages>)"
           + messages + "</m:ResponseMessages></m:GetAttachmentResponse></s:Body></s:Envelope>";
}

// One successful response message whose file attachment holds `contents`
// (one t:Content element each, the base64 text as given).
QByteArray attachmentFileMessage(const QByteArrayList &contents)
{
    QByteArray attachments;
    for (const QByteArray &content : contents)
        attachments += R"(<t:FileAttachment><t:AttachmentId Id="att-1"/><t:Name>a.bin</t:Name><t:Content>)" + content
                       + "</t:Content></t:FileAttachment>";
    return R"(<m:GetAttachmentResponseMessage ResponseClass="Success"><m:ResponseCode>NoError</m:ResponseCode><m:Attachments>)"
           + attachments + "</m:Attachments></m:GetAttachmentResponseMessage>";
}

// What a parse gave: the content, or the failure as text.
using AttachmentParseOutcome = std::variant<QByteArray, QString>;

// Feeds `answer` to a fresh parser in pieces of `pieceSize` bytes.
AttachmentParseOutcome parseAttachmentInPieces(const QByteArray &answer, qsizetype pieceSize)
{
    try {
        AttachmentContentParser parser;
        for (qsizetype at = 0; at < answer.size(); at += pieceSize)
            parser.addData(answer.mid(at, pieceSize));
        return parser.finish();
    } catch (const EWSError &error) {
        return error.errorDescription();
    } catch (const MailAttachmentDownloadError &error) {
        return error.localizedDescription();
    }
}

const QString kInvalidAttachmentBase64
    = QStringLiteral("Could not parse server response: GetAttachment response contained invalid base64 content.");

TEST(AttachmentContentParser, DecodesTheSameWhereverTheAnswerIsCut)
{
    const QString noContent
        = QStringLiteral("Could not parse server response: GetAttachment response contained no file content.");
    struct Row
    {
        const char *name;
        QByteArray answer;
        AttachmentParseOutcome expected;
    };
    const std::vector<Row> rows{
        {"line breaks inside the base64", ewsFixture("GetAttachmentFile.xml"), attachmentFixtureContent()},
        {"spaces, tabs and a character reference", attachmentAnswer(attachmentFileMessage({" QU\tJD&#13;\nRA= = "})),
         QByteArray("ABCD")},
        {"only white space", attachmentAnswer(attachmentFileMessage({" \r\n\t "})), QByteArray()},
        {"empty element", attachmentAnswer(attachmentFileMessage({""})), QByteArray()},
        {"CDATA", attachmentAnswer(attachmentFileMessage({"<![CDATA[QUJD]]>"})), QByteArray("ABC")},
        {"a greater-than sign inside the start tag",
         attachmentAnswer(attachmentFileMessage({"QUJD"}).replace("<t:Content>", "<t:Content xml:lang=\"a>b\">")),
         QByteArray("ABC")},
        {"the second content replaces the first", attachmentAnswer(attachmentFileMessage({"QUJD", "WFla"})),
         QByteArray("XYZ")},
        {"content beside an error code", attachmentAnswer(attachmentFileMessage({"QUJD"}).replace("NoError", "ErrorX")),
         QByteArray("ABC")},
        {"a length that is no multiple of four", attachmentAnswer(attachmentFileMessage({"QUJDRA"})),
         kInvalidAttachmentBase64},
        {"URL-safe alphabet", attachmentAnswer(attachmentFileMessage({"QU-D"})), kInvalidAttachmentBase64},
        {"underscore", attachmentAnswer(attachmentFileMessage({"QU_D"})), kInvalidAttachmentBase64},
        {"a letter outside ASCII", attachmentAnswer(attachmentFileMessage({"QUJ\xc3\xa9"})), kInvalidAttachmentBase64},
        {"padding inside the text", attachmentAnswer(attachmentFileMessage({"QQ==QUJD"})), kInvalidAttachmentBase64},
        {"padding alone in a group", attachmentAnswer(attachmentFileMessage({"QUJD===="})), kInvalidAttachmentBase64},
        {"an error response", ewsFixture("GetAttachmentNotFound.xml"),
         QStringLiteral("EWS error ErrorItemNotFound: The specified object was not found in the store., The "
                        "attachment could not be found.")},
        {"an error without a message",
         attachmentAnswer(R"(<m:GetAttachmentResponseMessage ResponseClass="Error"><m:ResponseCode>ErrorAccessDenied</m:ResponseCode><m:Attachments/></m:GetAttachmentResponseMessage>)"),
         QStringLiteral("EWS error ErrorAccessDenied: No details provided.")},
        {"success without content", attachmentAnswer(attachmentFileMessage({}).replace("<m:Attachments>", "<m:Attachments/>").replace("</m:Attachments>", "")),
         noContent},
        {"no response code at all", "<Envelope><Body/></Envelope>", noContent},
        {"a document type", ewsFixture("GetAttachmentWithDoctype.xml"),
         QStringLiteral("Could not parse server response: The response contains a document type declaration.")},
    };
    for (const Row &row : rows) {
        for (const qsizetype pieceSize : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(7),
                                          qsizetype(64), qsizetype(4096), row.answer.size()}) {
            SCOPED_TRACE(testing::Message() << row.name << ", pieces of " << pieceSize);
            EXPECT_EQ(parseAttachmentInPieces(row.answer, pieceSize), row.expected);
        }
    }
}

TEST(AttachmentContentParser, UnreadableOrTruncatedXMLIsAParseFailureNotContent)
{
    const QByteArray whole = ewsFixture("GetAttachmentFile.xml");
    const std::vector<QByteArray> answers{
        whole.left(whole.indexOf("</t:Content>")), // cut inside the content
        whole.left(whole.size() - 30),             // cut after it
        QByteArray(whole).replace("</t:Content>", "</t:Contents>"),
        QByteArray(),
    };
    for (const QByteArray &answer : answers) {
        for (const qsizetype pieceSize : {qsizetype(7), qsizetype(65536)}) {
            SCOPED_TRACE(testing::Message() << answer.right(40).constData() << ", pieces of " << pieceSize);
            try {
                AttachmentContentParser parser;
                for (qsizetype at = 0; at < answer.size(); at += pieceSize)
                    parser.addData(answer.mid(at, pieceSize));
                parser.finish();
                ADD_FAILURE() << "a broken answer gave content";
            } catch (const EWSError &error) {
                EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
                EXPECT_FALSE(error.text().isEmpty());
                EXPECT_NE(error.text(), QStringLiteral("GetAttachment response contained no file content."));
            }
        }
    }
}

TEST(AttachmentContentParser, TakesContentUpToTheDownloadLimitAndNotAByteMore)
{
    static_assert(AttachmentContentParser::maximumBytes == MailAttachmentDownloadPolicy::maximumBytes);
    // Zero bytes encode as "AAAA" per three; "AAA=" closes with two more.
    const qint64 groups = AttachmentContentParser::maximumBytes / 3; // 44,739,242 groups give 134,217,726 bytes
    const QByteArray head = attachmentAnswer(attachmentFileMessage({"%CONTENT%"}));
    const qsizetype split = head.indexOf("%CONTENT%");
    const QByteArray before = head.left(split);
    const QByteArray after = head.mid(split + 9);

    // Feeds the content in 64 KiB pieces, then `last` (without the end tag).
    const auto feedZeros = [&](AttachmentContentParser &parser, qint64 wholeGroups, const QByteArray &last) {
        parser.addData(before);
        const QByteArray block = QByteArray("AAAA").repeated(16384);
        for (qint64 left = wholeGroups; left > 0; left -= 16384)
            parser.addData(left >= 16384 ? block : block.left(left * 4));
        parser.addData(last);
    };

    AttachmentContentParser largest;
    feedZeros(largest, groups, "AAA=");
    largest.addData(after);
    const QByteArray content = largest.finish();
    EXPECT_EQ(content.size(), AttachmentContentParser::maximumBytes);
    EXPECT_EQ(content.count('\0'), content.size());

    // Refused as the byte past the limit arrives, before the element ends:
    // the content is decoded as it comes, not when the reader has it whole.
    AttachmentContentParser oversized;
    try {
        feedZeros(oversized, groups, "AAAA");
        ADD_FAILURE() << "content one byte above the limit was taken";
    } catch (const MailAttachmentDownloadError &error) {
        EXPECT_EQ(error, MailAttachmentDownloadError::tooLarge(AttachmentContentParser::maximumBytes + 1,
                                                               AttachmentContentParser::maximumBytes));
    }
}

TEST(AttachmentContentParser, ReadsAnAnswerFileInBlocks)
{
    QByteArray answer = ewsFixture("GetAttachmentFile.xml");
    QBuffer device(&answer);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_EQ(AttachmentContentParser::parse(device), attachmentFixtureContent());
}

// The temporary folder of this test process: parallel test processes never
// see each other's attachment files.
QString attachmentTestTemporaryFolder()
{
    static QTemporaryDir folder;
    static const bool pointed = [] {
        qputenv("TMPDIR", folder.path().toUtf8());
        return true;
    }();
    (void)pointed;
    return folder.path();
}

QStringList attachmentFilesLeft()
{
    return QDir(attachmentTestTemporaryFolder())
        .entryList({QStringLiteral(".quorvex-attachment-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// The connection breaks in the middle of the answer: a transient failure.
ScriptedReply attachmentBrokenAnswer()
{
    ScriptedReply reply = xmlReply(200, ewsFixture("GetAttachmentFile.xml"));
    reply.cutAfterBodyBytes = 300;
    return reply;
}

// Clients of the stand-in speak Exchange 2010 SP2; attachment files go to
// a temporary folder of this process.
class EWSAttachmentDownloadTest : public EWSLoopbackTest
{
protected:
    EWSAttachmentDownloadTest()
        : EWSLoopbackTest(QStringLiteral("Exchange2010_SP2"))
    {
    }

    void SetUp() override
    {
        EWSLoopbackTest::SetUp();
        attachmentTestTemporaryFolder();
        ASSERT_EQ(attachmentFilesLeft(), QStringList());
    }
};

TEST_F(EWSAttachmentDownloadTest, DownloadsThroughAnOwnerOnlyFileThatIsGoneAfterwards)
{
    // What the temporary folder holds while the server answers.
    std::mutex seenLock;
    QStringList seenNames;
    QList<mode_t> seenModes;
    server.setScript([&](const RecordedRequest &) {
        std::lock_guard lock(seenLock);
        seenNames = attachmentFilesLeft();
        for (const QString &name : seenNames) {
            struct stat info{};
            ::lstat(QFile::encodeName(QDir(attachmentTestTemporaryFolder()).filePath(name)).constData(), &info);
            seenModes.append(info.st_mode & 07777);
        }
        // A validator lets the HTTP layer stage a file of its own beside it.
        return xmlReply(200, ewsFixture("GetAttachmentFile.xml")).withHeader("ETag", "\"v1\"");
    });
    auto client = makeClient();

    EXPECT_EQ(onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("AAMk&<\"'1")); }),
              attachmentFixtureContent());

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().header("SOAPAction"),
              QByteArray("\"http://schemas.microsoft.com/exchange/services/2006/messages/GetAttachment\""));
    EXPECT_TRUE(requests.first().body.contains("<m:GetAttachment>\n"
                                               "  <m:AttachmentIds>\n"
                                               "    <t:AttachmentId Id=\"AAMk&amp;&lt;&quot;'1\"/>\n"
                                               "  </m:AttachmentIds>\n"
                                               "</m:GetAttachment>"))
        << "escaped, and no attachment shape";
    {
        std::lock_guard lock(seenLock);
        ASSERT_EQ(seenNames.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                           "^\\.quorvex-attachment-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                           "[0-9A-F]{12}\\.xml$"))
                        .match(seenNames.first())
                        .hasMatch())
            << seenNames.first().toStdString();
        EXPECT_EQ(seenModes, QList<mode_t>{0600});
    }
    EXPECT_EQ(attachmentFilesLeft(), QStringList());
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(EWSAttachmentDownloadTest, AFailedDownloadLeavesNoFileAndIsNotRepeated)
{
    // 181,054,121 announced bytes: one more than an answer may hold. Only the
    // length is sent; the transport refuses it before any byte.
    const QByteArray announced(181054121, ' ');
    ScriptedReply oversized = xmlReply(200, QByteArray());
    oversized.segments = {ScriptedReply::Segment{milliseconds(0), announced}};
    oversized.cutAfterBodyBytes = 0;
    ScriptedReply moved = ScriptedReply::text(307, "moved");
    moved.withHeader("Location", "https://localhost:" + QByteArray::number(server.port()) + "/EWS/Exchange.asmx");
    QByteArray invalid = ewsFixture("GetAttachmentFile.xml");
    invalid.replace("ISIjJCUm", "ISIjJC-m");

    struct Row
    {
        const char *name;
        ScriptedReply reply;
        std::function<void(const std::function<void()> &)> expect;
    };
    const auto ewsError = [](EWSError::Kind kind, QString text, int status = 0) {
        return [=](const std::function<void()> &call) {
            try {
                call();
                ADD_FAILURE() << "the download succeeded";
            } catch (const EWSError &error) {
                EXPECT_EQ(error.kind(), kind);
                EXPECT_EQ(error.statusCode(), status);
                if (kind == EWSError::Kind::httpError) {
                    EXPECT_EQ(error.detail(), text);
                } else if (kind == EWSError::Kind::responseError) {
                    EXPECT_EQ(error.code(), text);
                } else if (!text.isEmpty()) {
                    EXPECT_EQ(error.text(), text);
                }
            }
        };
    };
    const QString failed = QStringLiteral("Exchange attachment download failed.");
    const std::vector<Row> rows{
        {"SOAP fault", xmlReply(500, ewsFixture("SchemaValidationFault.xml")),
         ewsError(EWSError::Kind::httpError, failed, 500)},
        {"not found", ScriptedReply::text(404, "no such page"), ewsError(EWSError::Kind::httpError, failed, 404)},
        {"redirect to another host", moved, ewsError(EWSError::Kind::httpError, failed, 307)},
        {"error response", xmlReply(200, ewsFixture("GetAttachmentNotFound.xml")),
         ewsError(EWSError::Kind::responseError, QStringLiteral("ErrorItemNotFound"))},
        {"invalid base64", xmlReply(200, invalid),
         ewsError(EWSError::Kind::parseFailure,
                  QStringLiteral("GetAttachment response contained invalid base64 content."))},
        {"truncated XML", xmlReply(200, ewsFixture("GetAttachmentFile.xml").left(600)),
         ewsError(EWSError::Kind::parseFailure, QString())},
        {"document type", xmlReply(200, ewsFixture("GetAttachmentWithDoctype.xml")),
         ewsError(EWSError::Kind::parseFailure,
                  QStringLiteral("The response contains a document type declaration."))},
        {"announced length above the limit", oversized,
         [](const std::function<void()> &call) {
             try {
                 call();
                 ADD_FAILURE() << "the download succeeded";
             } catch (const MailAttachmentDownloadError &error) {
                 EXPECT_EQ(error, MailAttachmentDownloadError::tooLarge(135790590, 134217728));
             }
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.answerAlways(row.reply);
        const int before = server.requests().size();
        auto client = makeClient();
        row.expect([&] { onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); }); });
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(attachmentFilesLeft(), QStringList());
    }
    EXPECT_TRUE(clock->sleeps().empty()) << "only transient failures are repeated";
}

TEST_F(EWSAttachmentDownloadTest, ATransientFailureIsRepeatedOnceWithAFreshFile)
{
    server.setScript(ReplyScript()
                         .onSoapAction("GetAttachment", attachmentBrokenAnswer(), 1)
                         .onSoapAction("GetAttachment", xmlReply(200, ewsFixture("GetAttachmentFile.xml")), 2)
                         .onSoapAction("GetAttachment", attachmentBrokenAnswer()));
    auto client = makeClient();
    EXPECT_EQ(onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); }),
              attachmentFixtureContent());
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{milliseconds(600)});
    EXPECT_EQ(attachmentFilesLeft(), QStringList());

    // Both attempts broken: the second failure is thrown, the cut files gone.
    try {
        onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); });
        ADD_FAILURE() << "a broken download succeeded";
    } catch (const HttpTransportError &error) {
        EXPECT_EQ(error.kind(), HttpTransportError::Kind::connection);
    }
    EXPECT_EQ(server.requests().size(), 4) << "never a third attempt";
    EXPECT_EQ(clock->sleeps().size(), 2u);
    EXPECT_EQ(attachmentFilesLeft(), QStringList());
}

TEST_F(EWSAttachmentDownloadTest, AnAnswerOfExactlyTheLimitIsTakenAndASameOriginRedirectFollowed)
{
    // Exactly 181,054,120 announced bytes pass the head; the connection then
    // closes, so the answer fails as a cut download, not as too large.
    const QByteArray announced(181054120, ' ');
    ScriptedReply largest = xmlReply(200, QByteArray());
    largest.segments = {ScriptedReply::Segment{milliseconds(0), announced}};
    largest.cutAfterBodyBytes = 0;
    ScriptedReply moved = ScriptedReply::text(302, "moved");
    moved.withHeader("Location", "/EWS/Moved.asmx");
    server.setScript(ReplyScript()
                         .onPath("/EWS/Exchange.asmx", moved)
                         .onPath("/EWS/Moved.asmx", xmlReply(200, ewsFixture("GetAttachmentFile.xml")), 1)
                         .onPath("/EWS/Moved.asmx", largest));
    auto client = makeClient();

    EXPECT_EQ(onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); }),
              attachmentFixtureContent());
    EXPECT_EQ(server.requests().last().path(), QByteArray("/EWS/Moved.asmx"));

    EXPECT_THROW(onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); }),
                 HttpTransportError);
    EXPECT_EQ(attachmentFilesLeft(), QStringList());
}

TEST_F(EWSAttachmentDownloadTest, NothingIsAskedWhenTheDownloadCannotStart)
{
    server.answerAlways(xmlReply(200, ewsFixture("GetAttachmentFile.xml")));
    auto client = makeClient();
    MailTransport &transport = *client;

    // The bounded form refuses an announced size above the limit.
    try {
        onEWSWorker([&] { return transport.fetchAttachmentData(QStringLiteral("att-1"), qint64(134217729)); });
        ADD_FAILURE() << "an oversized attachment was asked for";
    } catch (const MailAttachmentDownloadError &error) {
        EXPECT_EQ(error, MailAttachmentDownloadError::tooLarge(134217729, 134217728));
    }
    EXPECT_EQ(onEWSWorker([&] { return transport.fetchAttachmentData(QStringLiteral("att-1"), qint64(280)); }),
              attachmentFixtureContent());
    EXPECT_EQ(server.requests().size(), 1);

    // No temporary file can be made: the request is not sent.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", (attachmentTestTemporaryFolder() + QStringLiteral("/missing")).toUtf8());
    try {
        onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); });
        ADD_FAILURE() << "a download without a file succeeded";
    } catch (const EWSError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Could not create a temporary attachment response file."));
    }
    qputenv("TMPDIR", previous);
    EXPECT_EQ(server.requests().size(), 1);

    // An invalidated client starts nothing.
    client->invalidate();
    EXPECT_THROW(onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); }), CancellationError);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(attachmentFilesLeft(), QStringList());
}

TEST_F(EWSAttachmentDownloadTest, InvalidatingDuringTheWaitEndsTheDownloadWithACancellation)
{
    server.answerAlways(attachmentBrokenAnswer());
    auto client = makeClient();
    clock->onSleep = [&](milliseconds) { client->invalidate(); };
    EXPECT_THROW(onEWSWorker([&] { return client->fetchAttachmentData(QStringLiteral("att-1")); }), CancellationError);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(attachmentFilesLeft(), QStringList());
}

} // namespace
