#include "RawTextCases.h"

#include "domain/AttachmentItem.h"
#include "domain/JsonDecoding.h"
#include "domain/OutgoingMessage.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

TEST(OutgoingEnumerations, RawTextsAndDeclaredOrder)
{
    const std::vector<std::pair<OutgoingStatus, QString>> statuses = {
        {OutgoingStatus::draft, "draft"},           {OutgoingStatus::savedDraft, "savedDraft"},
        {OutgoingStatus::queued, "queued"},         {OutgoingStatus::sending, "sending"},
        {OutgoingStatus::deliveryUnknown, "deliveryUnknown"}, {OutgoingStatus::failed, "failed"},
        {OutgoingStatus::sent, "sent"},
    };
    expectRawTexts<OutgoingStatus>(statuses, {"Sent", "delivered", "saved_draft", ""});
    EXPECT_EQ(allOutgoingStatuses(), casesOf(statuses));

    expectRawTexts<OutgoingMessageKind>({{OutgoingMessageKind::reply, "reply"},
                                         {OutgoingMessageKind::newMessage, "newMessage"}},
                                        {"new", "Reply", "new_message"});
}

TEST(OutgoingEnumerations, OnlyDraftsAndFailuresStayEditable)
{
    QList<OutgoingStatus> editable;
    for (OutgoingStatus status : allOutgoingStatuses()) {
        if (allowsEditing(status))
            editable.append(status);
    }
    EXPECT_EQ(editable, (QList<OutgoingStatus>{OutgoingStatus::draft, OutgoingStatus::savedDraft,
                                               OutgoingStatus::failed}));
}

TEST(OutgoingEnumerations, JsonFormIsTheRawTextAndUnknownTextsFail)
{
    EXPECT_EQ(RawValue::toJson(OutgoingStatus::deliveryUnknown), QJsonValue(QStringLiteral("deliveryUnknown")));
    EXPECT_EQ(RawValue::fromJson<OutgoingStatus>(QJsonValue(QStringLiteral("savedDraft"))), OutgoingStatus::savedDraft);
    EXPECT_EQ(RawValue::fromJson<OutgoingMessageKind>(RawValue::toJson(OutgoingMessageKind::newMessage)),
              OutgoingMessageKind::newMessage);

    const QList<QJsonValue> rejected = {QJsonValue(QStringLiteral("Sent")), QJsonValue(QStringLiteral("delivered")),
                                        QJsonValue(3), QJsonValue(), QJsonValue(QJsonArray{"sent"})};
    for (const QJsonValue &value : rejected)
        EXPECT_THROW(RawValue::fromJson<OutgoingStatus>(value), DecodingError);
    EXPECT_THROW(RawValue::fromJson<OutgoingMessageKind>(QJsonValue(QStringLiteral("forward"))), DecodingError);
}

OutgoingMessage sampleOutgoing()
{
    OutgoingMessage message;
    message.operationId = QStringLiteral("8F0C6B52-1D2A-4C8E-9E43-2B8C1A7D9F10");
    message.messageKind = OutgoingMessageKind::reply;
    message.referenceItemId = QStringLiteral("AAMk-1");
    message.subject = QStringLiteral("Re: Budget");
    message.status = OutgoingStatus::savedDraft;
    message.serverDraftId = QStringLiteral("draft-1");
    message.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    message.updatedAt = message.createdAt;
    return message;
}

TEST(OutgoingMessage, EveryFieldTakesPartInEqualityAndHashing)
{
    EXPECT_EQ(sampleOutgoing(), sampleOutgoing());
    EXPECT_EQ(qHash(sampleOutgoing()), qHash(sampleOutgoing()));

    OutgoingMessage touched = sampleOutgoing();
    touched.updatedAt = touched.updatedAt.addMSecs(1);
    OutgoingMessage emptyBodyWritten = sampleOutgoing();
    emptyBodyWritten.serverDraftBody = QString();
    OutgoingMessage edited = sampleOutgoing();
    edited.replyRecipientsEdited = true;
    for (const OutgoingMessage &changed : {touched, emptyBodyWritten, edited}) {
        EXPECT_NE(changed, sampleOutgoing());
        EXPECT_NE(qHash(changed), qHash(sampleOutgoing()));
    }
}

TEST(AttachmentEnumerations, UserOriginIsTheEmptyText)
{
    expectRawTexts<AttachmentOrigin>({{AttachmentOrigin::user, ""}, {AttachmentOrigin::mail, "mail"}},
                                     {"user", "Mail", " "});
    EXPECT_EQ(fromRaw<AttachmentOrigin>(QString()), AttachmentOrigin::user);
    expectRawTexts<AttachmentKind>({{AttachmentKind::copy, "copy"}, {AttachmentKind::link, "link"}},
                                   {"Copy", "bookmark", ""});
}

TEST(AttachmentItem, BookmarkBytesAndOriginCount)
{
    AttachmentItem link;
    link.id = QStringLiteral("A1");
    link.todoId = QStringLiteral("T1");
    link.kind = AttachmentKind::link;
    link.filename = QStringLiteral("plan.pdf");
    link.bookmark = QByteArray("\x00\x01", 2);

    AttachmentItem otherBytes = link;
    otherBytes.bookmark = QByteArray("\x00\x02", 2);
    AttachmentItem emptyBookmark = link;
    emptyBookmark.bookmark = QByteArray();
    AttachmentItem noBookmark = link;
    noBookmark.bookmark = std::nullopt;
    AttachmentItem fromMail = link;
    fromMail.origin = AttachmentOrigin::mail;

    for (const AttachmentItem &changed : {otherBytes, emptyBookmark, noBookmark, fromMail}) {
        EXPECT_NE(changed, link);
        EXPECT_NE(qHash(changed), qHash(link));
    }
    EXPECT_NE(emptyBookmark, noBookmark);
    EXPECT_NE(qHash(emptyBookmark), qHash(noBookmark));
}

} // namespace
