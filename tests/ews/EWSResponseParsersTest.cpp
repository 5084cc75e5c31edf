#include "domain/EWSError.h"
#include "ews/BatchOperationStatusParser.h"
#include "ews/EWSGetFolder.h"
#include "ews/ItemIdResponseParser.h"
#include "ews/OperationStatusParser.h"
#include "ews/SOAPFaultParser.h"
#include "ews/ServerBusyAnswer.h"

#include "EWSTestSupport.h"
#include "QtPrinters.h"

#include <functional>

namespace {

const char *const kTwoMessagesFirstFails = R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:DeleteItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages">
<m:ResponseMessages>
<m:DeleteItemResponseMessage ResponseClass="Error"><m:MessageText>
    The specified object was not found in the store.
</m:MessageText><m:ResponseCode>ErrorItemNotFound</m:ResponseCode></m:DeleteItemResponseMessage>
<m:DeleteItemResponseMessage ResponseClass="Success"><m:ResponseCode>NoError</m:ResponseCode></m:DeleteItemResponseMessage>
</m:ResponseMessages></m:DeleteItemResponse></s:Body></s:Envelope>)";

TEST(EWSResponseParsers, StatusParsersJudgeEveryResponseMessageWhatEverThePrefixes)
{
    // The same answer without any prefix or namespace reads the same.
    QByteArray unprefixed = kTwoMessagesFirstFails;
    unprefixed.replace("m:", "").replace("s:", "").replace(" xmlns=", " xmlns:unused=");

    for (const QByteArray &answer : {QByteArray(kTwoMessagesFirstFails), unprefixed}) {
        const EWSError error = thrownEWSError([&] { OperationStatusParser::verify(answer); });
        EXPECT_EQ(error.kind(), EWSError::Kind::responseError);
        EXPECT_EQ(error.code(), QStringLiteral("ErrorItemNotFound"));
        EXPECT_EQ(error.text(), QStringLiteral("The specified object was not found in the store."));
        EXPECT_FALSE(error.backOff().has_value());
    }

    // Without a status, and with only white space as the message.
    const EWSError none = thrownEWSError([] { OperationStatusParser::verify("<Envelope><Body/></Envelope>"); });
    EXPECT_EQ(none.errorDescription(),
              QStringLiteral("Could not parse server response: The response contained no successful EWS response code."));
    const EWSError blank = thrownEWSError([] {
        OperationStatusParser::verify("<R><MessageText> \n </MessageText><ResponseCode>ErrorAccessDenied</ResponseCode></R>");
    });
    EXPECT_EQ(blank.text(), QString()) << "an element of white space gives an empty, present message";
    const EWSError noMessage
        = thrownEWSError([] { OperationStatusParser::verify("<R><ResponseCode>ErrorAccessDenied</ResponseCode></R>"); });
    EXPECT_EQ(noMessage.text(), QStringLiteral("No details provided."));
    EXPECT_NO_THROW(OperationStatusParser::verify("<R><ResponseCode>\n  NoError\n</ResponseCode></R>"));
}

TEST(EWSResponseParsers, ItemIdParserReturnsTheFirstIdentifier)
{
    EXPECT_EQ(ItemIdResponseParser::parseOptionalFirstItemId(ewsFixture("UpdateItemTwoIds.xml")),
              (std::optional<MailItemIdentity>(MailItemIdentity{QStringLiteral("AAMkAD<1>"), QString()})));
    EXPECT_EQ(ItemIdResponseParser::parseOptionalFirstItemId("<R><ResponseCode>NoError</ResponseCode></R>"),
              std::nullopt);
    EXPECT_EQ(thrownEWSError([] { ItemIdResponseParser::parseOptionalFirstItemId(kTwoMessagesFirstFails); }).code(),
              QStringLiteral("ErrorItemNotFound"));
}

TEST(EWSResponseParsers, BatchParserReportsEachMessageInOrder)
{
    using Status = BatchOperationStatusParser::ItemStatus;
    EXPECT_EQ(BatchOperationStatusParser::parse(ewsFixture("MoveItemMixed.xml")),
              (QList<Status>{{true, QStringLiteral("NoError"), QString()},
                             {false, QStringLiteral("ErrorItemNotFound"),
                              QStringLiteral("The specified object was not found in the store.")},
                             {true, QStringLiteral("NoError"), QString()}}));
    // A warning class, or no code at all, is no success.
    EXPECT_EQ(BatchOperationStatusParser::parse(
                  R"(<R><MoveItemResponseMessage ResponseClass="Warning"><ResponseCode>NoError</ResponseCode></MoveItemResponseMessage><MoveItemResponseMessage ResponseClass="Success"/></R>)"),
              (QList<Status>{{false, QStringLiteral("NoError"), QString()}, {false, QString(), QString()}}));
}

TEST(EWSResponseParsers, FaultParserFindsTheFirstFaultTextAndABusyServersBackOff)
{
    struct Row
    {
        const char *name;
        QByteArray body;
        std::optional<QString> fault;
    };
    const std::vector<Row> rows{
        {"SOAP 1.1", ewsFixture("SchemaValidationFault.xml"), QStringLiteral("The request failed schema validation.")},
        {"SOAP 1.2 reason",
         R"(<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Body><env:Fault><env:Reason><env:Text xml:lang="en">Denied</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>)",
         QStringLiteral("Denied")},
        {"both, the first non-empty wins",
         "<Fault><faultstring>  </faultstring><Text>second</Text><faultstring>third</faultstring></Fault>",
         QStringLiteral("second")},
        {"white space only", "<Fault><faultstring>\n \n</faultstring></Fault>", std::nullopt},
        {"not XML", "<html><body>Internal Server Error", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SOAPFaultParser::parse(row.body).faultString(), row.fault);
    }

    const SOAPFaultParser busy = SOAPFaultParser::parse(ewsFixture("ServerBusyFault.xml").replace("%BACKOFF%", "4500"));
    EXPECT_EQ(busy.responseCode(), std::optional<QString>(QStringLiteral("ErrorServerBusy")));
    EXPECT_EQ(busy.backOff(), std::optional<std::chrono::milliseconds>(4500));
}

TEST(EWSResponseParsers, ABusyResponseMessageCarriesItsBackOff)
{
    const std::optional<EWSError> busy = ServerBusyAnswer::in(ewsFixture("GetFolderServerBusy.xml"));
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->code(), QStringLiteral("ErrorServerBusy"));
    EXPECT_EQ(busy->text(), QStringLiteral("The server cannot service this request right now. Try again later."));
    EXPECT_EQ(busy->backOff(), std::optional<std::chrono::milliseconds>(2400));
    EXPECT_FALSE(ServerBusyAnswer::in(ewsFixture("GetFolderInbox.xml")).has_value());

    const EWSError viaBase = thrownEWSError([] { EWSGetFolder::parseResponse(ewsFixture("GetFolderServerBusy.xml")); });
    EXPECT_EQ(viaBase.code(), QStringLiteral("ErrorServerBusy"));
}

TEST(EWSResponseParsers, UnreadableAnswersAreTypedParseFailures)
{
    struct Row
    {
        const char *name;
        QByteArray body;
        QString containing;
    };
    const std::vector<Row> rows{
        {"truncated", ewsFixture("GetFolderTruncated.xml"), QString()},
        {"document type", ewsFixture("GetFolderWithDoctype.xml"),
         QStringLiteral("The response contains a document type declaration.")},
        {"markup error", "<a><b></a>", QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto &parse : std::vector<std::function<void()>>{
                 [&] { OperationStatusParser::verify(row.body); },
                 [&] { BatchOperationStatusParser::parse(row.body); },
                 [&] { ItemIdResponseParser::parseOptionalFirstItemId(row.body); },
                 [&] { EWSGetFolder::parseResponse(row.body); },
             }) {
            const EWSError error = thrownEWSError(parse);
            EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
            EXPECT_FALSE(error.text().isEmpty());
            if (!row.containing.isEmpty()) {
                EXPECT_EQ(error.text(), row.containing);
            }
            EXPECT_FALSE(error.text().contains(QStringLiteral("lollol")));
        }
    }
}

} // namespace
