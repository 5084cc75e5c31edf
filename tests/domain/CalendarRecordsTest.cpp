#include "RawTextCases.h"

#include "domain/Absence.h"
#include "domain/AgendaEvent.h"
#include "domain/CalendarFeed.h"
#include "domain/EventMailLink.h"
#include "domain/JsonDecoding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(CalendarSource, TextsMatchExactlyInDeclaredOrder)
{
    const std::vector<std::pair<CalendarSource, QString>> table = {
        {CalendarSource::exchange, "Exchange"}, {CalendarSource::google, "Google"}, {CalendarSource::leave, "Leave"},
        {CalendarSource::tasks, "Tasks"},       {CalendarSource::people, "People"},
    };
    expectRawTexts(table, {"exchange", "GOOGLE", "Task"});
    EXPECT_EQ(allCalendarSources(), casesOf(table));
}

GoogleCalendarEventReference googleReference(bool canEdit)
{
    return GoogleCalendarEventReference{QUuid::fromString(QStringLiteral("123E4567-E89B-12D3-A456-426614174000")),
                                        QStringLiteral("lab:seminars"),
                                        QStringLiteral("abc123"),
                                        QStringLiteral("\"33\""),
                                        canEdit,
                                        false,
                                        false};
}

struct EditableCase
{
    const char *name;
    CalendarSource source;
    std::optional<QString> exchangeId;
    std::optional<GoogleCalendarEventReference> reference;
    bool editable;
};

class AgendaEventEditable : public ::testing::TestWithParam<EditableCase>
{
};

TEST_P(AgendaEventEditable, DependsOnTheSourcesIdentity)
{
    const EditableCase &c = GetParam();
    AgendaEvent event;
    event.id = QStringLiteral("e1");
    event.source = c.source;
    event.exchangeId = c.exchangeId;
    event.googleReference = c.reference;
    EXPECT_EQ(event.isCalendarEditable(), c.editable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgendaEventEditable,
    ::testing::Values(
        EditableCase{"exchangeWithItem", CalendarSource::exchange, QString("AAMkEv"), std::nullopt, true},
        EditableCase{"exchangeWithoutItem", CalendarSource::exchange, std::nullopt, std::nullopt, false},
        EditableCase{"feedOccurrence", CalendarSource::google, std::nullopt, std::nullopt, false},
        EditableCase{"googleEditable", CalendarSource::google, std::nullopt, googleReference(true), true},
        EditableCase{"googleReadOnly", CalendarSource::google, std::nullopt, googleReference(false), false},
        // An item identifier only counts for the mail account's calendar.
        EditableCase{"taskWithItemId", CalendarSource::tasks, QString("AAMkEv"), std::nullopt, false},
        EditableCase{"leave", CalendarSource::leave, std::nullopt, std::nullopt, false}),
    [](const ::testing::TestParamInfo<EditableCase> &info) { return std::string(info.param.name); });

TEST(AgendaEvent, CachedFieldsMakeDifferentValues)
{
    AgendaEvent event;
    event.id = QStringLiteral("task:T1");
    event.source = CalendarSource::tasks;
    event.start = QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC);
    event.meeting = MeetingLink{MeetingLink::Provider::zoom, QUrl(QStringLiteral("https://zoom.example/j/1"))};
    event.googleReference = googleReference(true);

    AgendaEvent counted = event;
    counted.linkedOpenTaskCount = 2;
    EXPECT_NE(event, counted);
    EXPECT_NE(qHash(event), qHash(counted));

    AgendaEvent newVersion = event;
    newVersion.googleReference->etag = QStringLiteral("\"34\"");
    EXPECT_NE(event, newVersion);
    AgendaEvent noVersion = event;
    noVersion.googleReference->etag.reset();
    EXPECT_NE(newVersion, noVersion);

    AgendaEvent otherProvider = event;
    otherProvider.meeting->provider = MeetingLink::Provider::webex;
    EXPECT_NE(event, otherProvider);

    const AgendaEvent copy = event;
    EXPECT_EQ(copy, event);
    EXPECT_EQ(qHash(copy, 3), qHash(event, 3));
}

TEST(MeetingLink, ProviderTextsAreTheDisplayNames)
{
    expectRawTexts<MeetingLink::Provider>({{MeetingLink::Provider::zoom, "Zoom"},
                                           {MeetingLink::Provider::teams, "Teams"},
                                           {MeetingLink::Provider::meet, "Meet"},
                                           {MeetingLink::Provider::webex, "Webex"}},
                                          {"zoom", "Google Meet"});
}

TEST(CalendarFeed, RoundTripsThroughJson)
{
    const CalendarFeed feed{QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")),
                            QStringLiteral("Seminars"), QStringLiteral("https://lab.example/seminars.ics")};
    const QJsonObject json = feed.toJson();
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              QByteArray(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Seminars",)"
                         R"("url":"https://lab.example/seminars.ics"})"));
    EXPECT_EQ(CalendarFeed::fromJson(json), feed);

    const QList<CalendarFeed> feeds{feed, CalendarFeed{QUuid::createUuid(), QStringLiteral("Holidays"),
                                                       QStringLiteral("webcal://h.example/x")}};
    EXPECT_EQ(CalendarFeed::fromJsonArray(CalendarFeed::toJsonArray(feeds)), feeds);
}

struct FeedCase
{
    const char *name;
    const char *json;
    bool readable;
};

class CalendarFeedReading : public ::testing::TestWithParam<FeedCase>
{
};

TEST_P(CalendarFeedReading, RequiresAllThreeKeysWithoutDefaults)
{
    const FeedCase &c = GetParam();
    const QJsonObject object = Json::parseObject(c.json);
    if (c.readable)
        EXPECT_NO_THROW(CalendarFeed::fromJson(object));
    else
        EXPECT_THROW(CalendarFeed::fromJson(object), DecodingError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarFeedReading,
    ::testing::Values(
        FeedCase{"complete", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","url":"u"})", true},
        FeedCase{"lowerCaseId", R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"A","url":"u"})", true},
        FeedCase{"extraKeys", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","url":"u","color":1})", true},
        FeedCase{"missingUrl", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A"})", false},
        FeedCase{"nullName", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":null,"url":"u"})", false},
        FeedCase{"urlNotText", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","url":5})", false},
        FeedCase{"idNotUuid", R"({"id":"feed-1","name":"A","url":"u"})", false},
        FeedCase{"idInBraces", R"({"id":"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}","name":"A","url":"u"})", false},
        FeedCase{"idBadDigit", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5G","name":"A","url":"u"})", false}),
    [](const ::testing::TestParamInfo<FeedCase> &info) { return std::string(info.param.name); });

TEST(CalendarFeed, OneBadElementFailsTheWholeList)
{
    const QJsonArray array = QJsonDocument::fromJson(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A",
        "url":"u"},{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"B"}])")
                                 .array();
    EXPECT_THROW(CalendarFeed::fromJsonArray(array), DecodingError);
}

TEST(Absence, IdentityKeyEndsWithTheHalfDayFlag)
{
    const Absence full{QStringLiteral("vacation"), QStringLiteral("2026-08-03"), QStringLiteral("2026-08-14"), false};
    Absence half = full;
    half.isHalfDay = true;
    EXPECT_EQ(full.identityKey(), QString("vacation|2026-08-03|2026-08-14|false"));
    EXPECT_EQ(half.identityKey(), QString("vacation|2026-08-03|2026-08-14|true"));
    EXPECT_NE(full, half);
    EXPECT_EQ(QSet<Absence>({full, half, full}).size(), 2);
}

TEST(EventMailLink, CachedEventFieldsTakePartInEquality)
{
    const EventMailLink link{QStringLiteral("ex:1"), QStringLiteral("m1"), QStringLiteral("Review"),
                             QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC), std::nullopt, false};
    EventMailLink moved = link;
    moved.eventStart = moved.eventStart->addSecs(3600);
    EXPECT_NE(link, moved);
    EventMailLink unknownAllDay = link;
    unknownAllDay.eventIsAllDay.reset();
    EXPECT_NE(link, unknownAllDay);
    EXPECT_EQ(QSet<EventMailLink>({link, moved, unknownAllDay, link}).size(), 3);
}

} // namespace
