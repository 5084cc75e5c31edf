#include "RawTextCases.h"

#include "domain/EWSAttachmentInfo.h"
#include "domain/EWSCalendarEvent.h"
#include "domain/EWSFolder.h"
#include "domain/EWSFolderInfo.h"
#include "domain/EWSMeetingInvite.h"
#include "domain/EWSMessage.h"
#include "domain/EWSMessageDetail.h"
#include "domain/ItemDetails.h"
#include "domain/MeetingMessageKind.h"
#include "domain/MeetingRSVP.h"
#include "domain/SyncChange.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QSet>

namespace {

EWSAttachmentInfo attachment(const QString &name, std::optional<qint64> size = std::nullopt)
{
    return EWSAttachmentInfo{QStringLiteral("att-") + name, name, QStringLiteral("application/pdf"), true, size};
}

TEST(EWSMessageDetail, AttachmentNamesFollowTheListIncludingDuplicates)
{
    EWSMessageDetail detail;
    EXPECT_EQ(detail.attachmentNames(), QStringList());

    detail.attachments = {attachment("b.pdf"), attachment("a.pdf"), attachment("b.pdf")};
    EXPECT_EQ(detail.attachmentNames(), (QStringList{"b.pdf", "a.pdf", "b.pdf"}));
}

TEST(EWSMessageDetail, RecipientOrderTakesPartInEquality)
{
    EWSMessageDetail first;
    first.toRecipients = {QStringLiteral("Ada <ada@example.org>"), QStringLiteral("bob@example.org")};
    EWSMessageDetail second = first;
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));

    second.toRecipients = {QStringLiteral("bob@example.org"), QStringLiteral("Ada <ada@example.org>")};
    EXPECT_NE(first, second);
    EXPECT_NE(qHash(first), qHash(second));

    // The same entry moved from Cc to Bcc is a different detail.
    EWSMessageDetail cc;
    cc.ccRecipients = {QStringLiteral("x@example.org")};
    EWSMessageDetail bcc;
    bcc.bccRecipients = {QStringLiteral("x@example.org")};
    EXPECT_NE(cc, bcc);
}

TEST(EWSAttachmentInfo, MissingSizeDiffersFromZero)
{
    const EWSAttachmentInfo unknown = attachment("a.pdf");
    const EWSAttachmentInfo empty = attachment("a.pdf", 0);
    EXPECT_NE(unknown, empty);
    EXPECT_NE(qHash(unknown), qHash(empty));
    EXPECT_EQ(empty, attachment("a.pdf", 0));
    EXPECT_EQ(qHash(empty), qHash(attachment("a.pdf", 0)));
}

TEST(ServerRecords, EqualValuesHashAlikeAndEachFieldCounts)
{
    const QDateTime received(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    const EWSMessage message{"id", "ck", "Hello", "Ada", received, false, true, "Preview"};
    EWSMessage changedPreview = message;
    changedPreview.preview = QStringLiteral("Other");
    EWSMessage withoutDate = message;
    withoutDate.dateReceived = std::nullopt;
    EXPECT_EQ(qHash(message), qHash(EWSMessage(message)));
    for (const EWSMessage &changed : {changedPreview, withoutDate}) {
        EXPECT_NE(changed, message);
        EXPECT_NE(qHash(changed), qHash(message));
    }

    const EWSFolder folder{"f1", "ck", "Projects", "IPF.Note", true, "root"};
    EWSFolder moved = folder;
    moved.parentId = QStringLiteral("other");
    EXPECT_NE(moved, folder);
    EXPECT_NE(qHash(moved), qHash(folder));

    const EWSFolderInfo info{"Inbox", 10, 2, "inbox-id", 1};
    EWSFolderInfo oneMoreUnread = info;
    oneMoreUnread.unreadCount = 3;
    EXPECT_NE(oneMoreUnread, info);
    EXPECT_NE(qHash(oneMoreUnread), qHash(info));
}

TEST(SyncChangeKind, ComparesAndHashesByCase)
{
    const QSet<SyncChangeKind> kinds{SyncChangeKind::create, SyncChangeKind::update, SyncChangeKind::delete_,
                                     SyncChangeKind::readFlagChange, SyncChangeKind::upsert, SyncChangeKind::create};
    EXPECT_EQ(kinds.size(), 5);
}

TEST(EWSCalendarEvent, LocationTakesPartInEquality)
{
    const EWSCalendarEvent event{"ev", "ck", "Review", QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC),
                                 QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), false, "Room 1"};
    EWSCalendarEvent elsewhere = event;
    elsewhere.location = QStringLiteral("Room 2");
    EXPECT_NE(event, elsewhere);
    EXPECT_NE(qHash(event), qHash(elsewhere));
}

struct ResponseCase
{
    const char *name;
    QString myResponse;
    bool answered;
};

void PrintTo(const ResponseCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class MeetingInviteResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(MeetingInviteResponse, CountsOnlyTheThreeAnswersInAnyLetterCase)
{
    EWSMeetingInvite invite;
    invite.myResponse = GetParam().myResponse;
    EXPECT_EQ(invite.hasResponded(), GetParam().answered);
}

INSTANTIATE_TEST_SUITE_P(Responses, MeetingInviteResponse,
                         ::testing::Values(ResponseCase{"accept", "Accept", true},
                                           ResponseCase{"capitals", "ACCEPT", true},
                                           ResponseCase{"tentative", "Tentative", true},
                                           ResponseCase{"decline", "decline", true},
                                           ResponseCase{"noResponse", "NoResponseReceived", false},
                                           ResponseCase{"organizer", "Organizer", false},
                                           ResponseCase{"empty", "", false},
                                           ResponseCase{"padded", " Accept", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EWSMeetingInvite, GraphResponsesMapToTheExchangeVocabulary)
{
    const std::vector<std::pair<QString, QString>> table = {
        {"accepted", "Accept"},
        {"tentativelyAccepted", "Tentative"},
        {"declined", "Decline"},
        {"notResponded", "NoResponseReceived"},
        {"none", "NoResponseReceived"},
        {"organizer", ""},
        {"Accepted", ""},
        {"", ""},
    };
    for (const auto &[graph, exchange] : table)
        EXPECT_EQ(EWSMeetingInvite::responseTypeFromGraph(graph), exchange) << graph.toStdString();
}

TEST(MeetingMessageKind, ChosenByItemClassPrefixInAnyCase)
{
    const std::vector<std::pair<QString, std::optional<MeetingMessageKind>>> table = {
        {"IPM.Schedule.Meeting.Request", MeetingMessageKind::request},
        {"ipm.schedule.meeting.request", MeetingMessageKind::request},
        {"IPM.Schedule.Meeting.Request.Custom.Part", MeetingMessageKind::request},
        {"IPM.Schedule.Meeting.Canceled", MeetingMessageKind::cancellation},
        {"IPM.Schedule.Meeting.Resp.Pos", std::nullopt},
        {"IPM.Note", std::nullopt},
        {"", std::nullopt},
        {"X.IPM.Schedule.Meeting.Request", std::nullopt},
    };
    for (const auto &[itemClass, kind] : table)
        EXPECT_EQ(meetingMessageKind(itemClass), kind) << itemClass.toStdString();
}

TEST(MeetingRSVP, RawTextsAndButtonOrder)
{
    const std::vector<std::pair<MeetingRSVP, QString>> table = {
        {MeetingRSVP::accept, "accept"}, {MeetingRSVP::tentative, "tentative"}, {MeetingRSVP::decline, "decline"}};
    expectRawTexts<MeetingRSVP>(table, {"Accept", "accepted", ""});
    EXPECT_EQ(allMeetingRSVPs(), casesOf(table));
}

} // namespace
