#include "RawTextCases.h"

#include "domain/DailyBrief.h"
#include "domain/JsonDecoding.h"
#include "domain/NoteItem.h"
#include "domain/WorkSession.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QJsonArray parseArray(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.array();
}

TEST(NoteStatus, TheEmptyTextIsPlainAndOnlyOpenAndQuestionAreUnresolved)
{
    const std::vector<std::pair<NoteStatus, QString>> table = {
        {NoteStatus::plain, ""},        {NoteStatus::open, "open"},         {NoteStatus::done, "done"},
        {NoteStatus::decision, "decision"}, {NoteStatus::question, "question"},
    };
    expectRawTexts(table, {"Open", "plain", " ", "Question"});
    EXPECT_EQ(allNoteStatuses(), casesOf(table));

    QList<NoteStatus> unresolved;
    for (const NoteStatus status : allNoteStatuses()) {
        if (isUnresolved(status))
            unresolved.append(status);
    }
    EXPECT_EQ(unresolved, QList<NoteStatus>({NoteStatus::open, NoteStatus::question}));
}

TEST(NoteItem, StatusAndOptionalFieldsTakePartInEquality)
{
    const QDateTime created(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    const NoteItem note{QStringLiteral("n1"), std::nullopt, QStringLiteral("2026-03-02"), QStringLiteral("2026-03-03"),
                        QStringLiteral("Order primers"), 1.5, false, NoteStatus::open, std::nullopt, false, created,
                        created};
    NoteItem done = note;
    done.status = NoteStatus::done;
    NoteItem wholeWeek = note;
    wholeWeek.day.reset();
    NoteItem emptyBody = note;
    emptyBody.body = QString();
    for (const NoteItem &other : {done, wholeWeek, emptyBody})
        EXPECT_NE(other, note);
    EXPECT_EQ(QSet<NoteItem>({note, done, wholeWeek, emptyBody, note}).size(), 4);
}

TEST(DailyBriefItem, AnAbsentFingerprintIsLeftOutAndReadsBackEqual)
{
    const QList<DailyBriefItem> items{
        {QStringLiteral("T1"), QStringLiteral("Due today"), std::nullopt},
        {QStringLiteral("T2"), QStringLiteral("Ana is waiting"), QStringLiteral("fp-2")},
    };
    const QJsonArray array = DailyBriefItem::toJsonArray(items);
    EXPECT_EQ(QJsonDocument(array).toJson(QJsonDocument::Compact),
              QByteArray(R"([{"reason":"Due today","todoId":"T1"},)"
                         R"({"reason":"Ana is waiting","sourceTaskFingerprint":"fp-2","todoId":"T2"}])"));
    EXPECT_EQ(DailyBriefItem::fromJsonArray(array), items);
}

TEST(DailyBriefItem, ReadsNullFingerprintAsAbsentAndIgnoresUnknownKeys)
{
    const QList<DailyBriefItem> items = DailyBriefItem::fromJsonArray(
        parseArray(R"([{"todoId":"T1","reason":"r","sourceTaskFingerprint":null,"score":3}])"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0], (DailyBriefItem{QStringLiteral("T1"), QStringLiteral("r"), std::nullopt}));
}

struct BadArrayCase
{
    const char *name;
    const char *json;
};

class DailyBriefItemRejects : public ::testing::TestWithParam<BadArrayCase>
{
};

TEST_P(DailyBriefItemRejects, TheWholeArray)
{
    EXPECT_THROW(DailyBriefItem::fromJsonArray(parseArray(GetParam().json)), DecodingError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DailyBriefItemRejects,
    ::testing::Values(BadArrayCase{"secondLacksReason", R"([{"todoId":"T1","reason":"r"},{"todoId":"T2"}])"},
                      BadArrayCase{"todoIdNotText", R"([{"todoId":7,"reason":"r"}])"},
                      BadArrayCase{"reasonNull", R"([{"todoId":"T1","reason":null}])"},
                      BadArrayCase{"fingerprintNotText", R"([{"todoId":"T1","reason":"r","sourceTaskFingerprint":1}])"},
                      BadArrayCase{"elementNotObject", R"([{"todoId":"T1","reason":"r"},"T2"])"}),
    [](const ::testing::TestParamInfo<BadArrayCase> &info) { return std::string(info.param.name); });

TEST(DailyBrief, ItemsCompareInOrder)
{
    const DailyBriefItem first{QStringLiteral("T1"), QStringLiteral("a"), std::nullopt};
    const DailyBriefItem second{QStringLiteral("T2"), QStringLiteral("b"), std::nullopt};
    DailyBrief brief;
    brief.day = QStringLiteral("2026-03-03");
    brief.generatedAt = QDateTime(QDate(2026, 3, 3), QTime(6, 0), Qt::UTC);
    brief.items = {first, second};
    DailyBrief reordered = brief;
    reordered.items = {second, first};
    EXPECT_NE(brief, reordered);
    EXPECT_NE(qHash(brief), qHash(reordered));
    DailyBrief fallback = brief;
    fallback.isFallback = true;
    EXPECT_NE(brief, fallback);
}

TEST(WorkSession, ARunningSegmentHasNoEndAndACorrectedOneKeepsItsFirstStart)
{
    const QDateTime nine(QDate(2026, 3, 3), QTime(8, 0), Qt::UTC);
    WorkSession session{QStringLiteral("w1"), QStringLiteral("2026-03-03"), nine, std::nullopt, std::nullopt, false};
    EXPECT_TRUE(session.isRunning());

    WorkSession corrected = session;
    corrected.originalStartedAt = corrected.startedAt;
    corrected.startedAt = nine.addSecs(-1800);
    corrected.endedAt = nine.addSecs(3600);
    EXPECT_FALSE(corrected.isRunning());
    EXPECT_EQ(corrected.originalStartedAt, nine);
    EXPECT_NE(corrected, session);

    WorkSession dayEnd = corrected;
    dayEnd.isDayEnd = true;
    EXPECT_EQ(QSet<WorkSession>({session, corrected, dayEnd, session}).size(), 3);
}

} // namespace
