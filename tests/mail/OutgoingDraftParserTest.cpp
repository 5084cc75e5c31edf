#include "mail/MailRecipientError.h"
#include "mail/OutgoingDraftParser.h"

#include "domain/EWSError.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A GetItem answer for one draft; `%1` is the item's XML after its ItemId.
QByteArray draftAnswer(const QString &itemXml, const QString &status = QStringLiteral(
                                                    "<m:ResponseCode>NoError</m:ResponseCode>"))
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">
  <s:Body>
    <m:GetItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages"
                       xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types">
      <m:ResponseMessages>
        <m:GetItemResponseMessage ResponseClass="Success">
          %1
          <m:Items><t:Message>%2</t:Message></m:Items>
        </m:GetItemResponseMessage>
      </m:ResponseMessages>
    </m:GetItemResponse>
  </s:Body>
</s:Envelope>)")
        .arg(status, itemXml)
        .toUtf8();
}

const QString kDraftItem = QStringLiteral(
    R"(<t:ItemId Id="AAMk1" ChangeKey="CQAAAB"/>
       <t:Subject>
  Re: Budget
</t:Subject>
       <t:IsDraft>true</t:IsDraft>
       <t:Attachments><t:ItemAttachment><t:ItemId Id="ATT" ChangeKey="OTHER"/></t:ItemAttachment></t:Attachments>)");

EWSMessageDetail textDetail()
{
    EWSMessageDetail detail;
    detail.body = QStringLiteral("Thanks!\n\n> quoted");
    detail.toRecipients = {QStringLiteral("Ada Lind <ADA@example.org>"), QStringLiteral("bo@example.org")};
    detail.ccRecipients = {QStringLiteral("ada@example.org"), QStringLiteral("Cy <CY@example.org>")};
    detail.bccRecipients = {};
    return detail;
}

struct DetailReader
{
    EWSMessageDetail detail = textDetail();
    QByteArray seen;
    int calls = 0;

    OutgoingDraftParser::MessageDetailReader reader()
    {
        return [this](const QByteArray &data) {
            ++calls;
            seen = data;
            return detail;
        };
    }
};

TEST(OutgoingDraftParser, ReadsTheDraftItsBodyAndNormalisedRecipients)
{
    DetailReader details;
    const QByteArray data = draftAnswer(kDraftItem);
    const OutgoingServerDraft draft = OutgoingDraftParser::parse(data, details.reader());

    EXPECT_EQ(details.seen, data);
    OutgoingServerDraft expected;
    expected.id = QStringLiteral("AAMk1");
    expected.changeKey = QStringLiteral("CQAAAB");
    expected.isDraft = true;
    expected.subject = QStringLiteral("Re: Budget");
    expected.body = QStringLiteral("Thanks!\n\n> quoted");
    expected.recipients.to = {QStringLiteral("ada@example.org"), QStringLiteral("bo@example.org")};
    expected.recipients.cc = {QStringLiteral("cy@example.org")};
    EXPECT_EQ(draft, expected);
}

TEST(OutgoingDraftParser, AcceptsAnAnswerWithoutResponseCodeAndASentItem)
{
    DetailReader details;
    const QString sent = QString(kDraftItem).replace(QStringLiteral(">true<"), QStringLiteral(">false<"));
    const OutgoingServerDraft draft = OutgoingDraftParser::parse(draftAnswer(sent, QString()), details.reader());
    EXPECT_FALSE(draft.isDraft);
    EXPECT_EQ(draft.id, QStringLiteral("AAMk1"));
}

struct RefusalCase
{
    const char *name;
    QByteArray data;
    EWSError::Kind kind;
    const char *text;
    const char *code;
};

TEST(OutgoingDraftParser, RefusesIncompleteOrFailedAnswers)
{
    const auto replaced = [](const char *from, const char *to) {
        return QString(kDraftItem).replace(QString::fromUtf8(from), QString::fromUtf8(to));
    };
    const RefusalCase cases[] = {
        {"capitalisedDraftState", draftAnswer(replaced(">true<", ">True<")), EWSError::Kind::parseFailure,
         "The server omitted the draft state or version.", ""},
        {"noDraftState", draftAnswer(replaced("<t:IsDraft>true</t:IsDraft>", "")), EWSError::Kind::parseFailure,
         "The server omitted the draft state or version.", ""},
        {"noChangeKey", draftAnswer(replaced(R"( ChangeKey="CQAAAB")", "")), EWSError::Kind::parseFailure,
         "The server omitted the draft state or version.", ""},
        {"noItemId", draftAnswer(QStringLiteral("<t:Subject>s</t:Subject><t:IsDraft>true</t:IsDraft>")),
         EWSError::Kind::parseFailure, "The server omitted the draft state or version.", ""},
        {"notFoundWithoutText",
         draftAnswer(QString(), QStringLiteral("<m:ResponseCode>ErrorItemNotFound</m:ResponseCode>")),
         EWSError::Kind::responseError, "No details provided.", "ErrorItemNotFound"},
        {"accessDeniedWithText",
         draftAnswer(kDraftItem, QStringLiteral("<m:MessageText> Access is denied. </m:MessageText>"
                                                "<m:ResponseCode>ErrorAccessDenied</m:ResponseCode>")),
         EWSError::Kind::responseError, "Access is denied.", "ErrorAccessDenied"},
        {"truncated", draftAnswer(kDraftItem).chopped(20), EWSError::Kind::parseFailure, "Invalid draft response.", ""},
        {"empty", QByteArray(), EWSError::Kind::parseFailure, "Invalid draft response.", ""},
        {"notXml", QByteArray("<html><body>Bad gateway"), EWSError::Kind::parseFailure, "Invalid draft response.", ""},
        {"documentType",
         QByteArray(R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
                    R"(<r><ItemId Id="x" ChangeKey="y"/><IsDraft>true</IsDraft><Subject>&b;</Subject></r>)"),
         EWSError::Kind::parseFailure, "Invalid draft response.", ""},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        DetailReader details;
        try {
            OutgoingDraftParser::parse(c.data, details.reader());
            ADD_FAILURE() << "no error";
        } catch (const EWSError &error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.text(), QString::fromUtf8(c.text));
            EXPECT_EQ(error.code(), QString::fromUtf8(c.code));
        }
        EXPECT_EQ(details.calls, 0);
    }
}

TEST(OutgoingDraftParser, RefusesAnHtmlBodyAndBadRecipients)
{
    DetailReader html;
    html.detail.bodyIsHTML = true;
    try {
        OutgoingDraftParser::parse(draftAnswer(kDraftItem), html.reader());
        ADD_FAILURE() << "no error";
    } catch (const EWSError &error) {
        EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
        EXPECT_EQ(error.text(), QStringLiteral("Expected a text draft body."));
    }

    DetailReader badBcc;
    badBcc.detail.bccRecipients = {QStringLiteral("Undisclosed"), QStringLiteral("ok@example.org")};
    try {
        OutgoingDraftParser::parse(draftAnswer(kDraftItem), badBcc.reader());
        ADD_FAILURE() << "no error";
    } catch (const MailRecipientError &error) {
        EXPECT_EQ(error.entries(), QStringList{QStringLiteral("Undisclosed")});
    }

    // The message-detail reading's own errors pass through unchanged.
    const auto failing = [](const QByteArray &) -> EWSMessageDetail {
        throw EWSError::soapFault(QStringLiteral("fault"));
    };
    try {
        OutgoingDraftParser::parse(draftAnswer(kDraftItem), failing);
        ADD_FAILURE() << "no error";
    } catch (const EWSError &error) {
        EXPECT_EQ(error.kind(), EWSError::Kind::soapFault);
    }
}

TEST(OutgoingRecipients, NormalisesAcrossListsAndSummarises)
{
    const OutgoingRecipients recipients = OutgoingRecipients::normalised(
        {QStringLiteral("  ADA@Example.org \n")}, {QStringLiteral("ada@example.org"), QStringLiteral(" ")},
        {QStringLiteral("Bo@x.org"), QStringLiteral("bO@X.org")});
    EXPECT_EQ(recipients.to, QStringList{QStringLiteral("ada@example.org")});
    EXPECT_TRUE(recipients.cc.isEmpty());
    EXPECT_EQ(recipients.bcc, QStringList{QStringLiteral("bo@x.org")});

    EXPECT_EQ(OutgoingRecipients::normalised({}, {QStringLiteral("c@x.org")}, {}).summary(), QStringLiteral("Cc: c@x.org"));
    EXPECT_EQ(OutgoingRecipients().summary(), QString());
    EXPECT_EQ(OutgoingRecipients::normalised({QStringLiteral("a@x.org"), QStringLiteral("b@x.org")}, {},
                                             {QStringLiteral("d@x.org")})
                  .summary(),
              QStringLiteral("To: a@x.org; b@x.org \u2014 Bcc: d@x.org"));
    EXPECT_NE(OutgoingRecipients::normalised({QStringLiteral("a@x.org"), QStringLiteral("b@x.org")}, {}, {}),
              OutgoingRecipients::normalised({QStringLiteral("b@x.org"), QStringLiteral("a@x.org")}, {}, {}));
}

} // namespace
