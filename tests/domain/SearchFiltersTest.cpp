#include "LocalTime.h"
#include "RawTextCases.h"

#include "FakeClock.h"

#include "domain/BlockedSender.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"
#include "domain/SearchFilters.h"
#include "domain/TagFeedbackEvent.h"
#include "domain/TagRule.h"
#include "domain/TriageAction.h" // compiled here: a plain record without behaviour of its own

#include <gtest/gtest.h>

#include <ostream>

#include <QJsonDocument>

#include <functional>

namespace {

TEST(SearchFilters, DefaultsCoverTheLastCalendarMonth)
{
    const QDateTime now = local(2026, 3, 31, 10, 15);
    const SearchFilters filters(now);
    EXPECT_EQ(filters.sidebar, SidebarSelection::all());
    EXPECT_EQ(filters.readState, SearchFilters::ReadFilter::any);
    EXPECT_EQ(filters.attachments, SearchFilters::AttachmentFilter::any);
    EXPECT_EQ(filters.direction, SearchFilters::Direction::all);
    EXPECT_FALSE(filters.dateFromEnabled);
    EXPECT_FALSE(filters.dateToEnabled);
    EXPECT_EQ(filters.dateTo, now);
    // 31 March back one month is the last day of February, same wall-clock
    // time although the offset changed (CEST → CET).
    EXPECT_EQ(filters.dateFrom, local(2026, 2, 28, 10, 15));
    EXPECT_FALSE(filters.folderKey.has_value());
    EXPECT_FALSE(filters.hasActiveFilters());

    FakeClock clock(now);
    EXPECT_EQ(SearchFilters(clock), filters);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_NE(SearchFilters(clock), filters); // made at another instant
}

struct ActiveCase
{
    const char *name;
    std::function<void(SearchFilters &)> change;
    bool active;
};

void PrintTo(const ActiveCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SearchFiltersActive : public ::testing::TestWithParam<ActiveCase>
{
};

TEST_P(SearchFiltersActive, CountsOnlyNarrowingConditions)
{
    const QDateTime now = local(2026, 3, 2, 9, 0);
    SearchFilters filters(now);
    GetParam().change(filters);
    EXPECT_EQ(filters.hasActiveFilters(), GetParam().active);

    // Clearing keeps sidebar and folder key and nothing else.
    const QDateTime later = now.addSecs(3600);
    const SearchFilters cleared = filters.clearingFilters(later);
    SearchFilters expected(later);
    expected.sidebar = filters.sidebar;
    expected.folderKey = filters.folderKey;
    EXPECT_EQ(cleared, expected);
    EXPECT_FALSE(cleared.hasActiveFilters());
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, SearchFiltersActive,
    ::testing::Values(
        ActiveCase{"textOnly", [](SearchFilters &f) { f.text = QStringLiteral("budget"); }, false},
        ActiveCase{"sidebarTag", [](SearchFilters &f) { f.sidebar = SidebarSelection::tag(QStringLiteral("Finance")); },
                   false},
        ActiveCase{"folderKeyOnly", [](SearchFilters &f) { f.folderKey = QStringLiteral("sentitems"); }, false},
        ActiveCase{"contextLabel", [](SearchFilters &f) { f.contextLabel = QStringLiteral("GA-12"); }, false},
        ActiveCase{"senderOption", [](SearchFilters &f) { f.anyTextIncludesSender = true; }, false},
        ActiveCase{"movedDatesStillOff", [](SearchFilters &f) { f.dateFrom = f.dateFrom.addDays(-3); }, false},
        ActiveCase{"folderName", [](SearchFilters &f) { f.folderName = QStringLiteral("Projects"); }, true},
        ActiveCase{"sender", [](SearchFilters &f) { f.sender = QStringLiteral("ada"); }, true},
        ActiveCase{"recipient", [](SearchFilters &f) { f.recipient = QStringLiteral("bob"); }, true},
        ActiveCase{"subject", [](SearchFilters &f) { f.subject = QStringLiteral("Re"); }, true},
        ActiveCase{"bodyText", [](SearchFilters &f) { f.bodyText = QStringLiteral("x"); }, true},
        ActiveCase{"unread", [](SearchFilters &f) { f.readState = SearchFilters::ReadFilter::unread; }, true},
        ActiveCase{"withoutAttachments",
                   [](SearchFilters &f) { f.attachments = SearchFilters::AttachmentFilter::without; }, true},
        ActiveCase{"outgoing", [](SearchFilters &f) { f.direction = SearchFilters::Direction::outgoing; }, true},
        ActiveCase{"dateFrom", [](SearchFilters &f) { f.dateFromEnabled = true; }, true},
        ActiveCase{"dateTo", [](SearchFilters &f) { f.dateToEnabled = true; }, true},
        ActiveCase{"anyTerms", [](SearchFilters &f) { f.anyTextTerms = {QStringLiteral("GA-12")}; }, true},
        ActiveCase{"actionFalse", [](SearchFilters &f) { f.actionRequired = false; }, true},
        ActiveCase{"spamFalse", [](SearchFilters &f) { f.isSpam = false; }, true},
        ActiveCase{"hasTodo", [](SearchFilters &f) { f.hasTodo = true; }, true},
        ActiveCase{"flaggedFalse", [](SearchFilters &f) { f.isFlagged = false; }, true},
        ActiveCase{"everythingAtOnce",
                   [](SearchFilters &f) {
                       f.sidebar = SidebarSelection::personGroup(QStringLiteral("g1"));
                       f.folderKey = QStringLiteral("folder:X");
                       f.text = QStringLiteral("t");
                       f.folderName = QStringLiteral("X");
                       f.contextLabel = QStringLiteral("c");
                       f.isFlagged = true;
                       f.dateToEnabled = true;
                   },
                   true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchFilters, NestedEnumerationsUseTheirLabelsAsRawTexts)
{
    const std::vector<std::pair<SearchFilters::ReadFilter, QString>> read = {
        {SearchFilters::ReadFilter::any, "Any"},
        {SearchFilters::ReadFilter::unread, "Unread"},
        {SearchFilters::ReadFilter::read, "Read"}};
    expectRawTexts<SearchFilters::ReadFilter>(read, {"any", "unread"});
    EXPECT_EQ(allReadFilters(), casesOf(read));

    const std::vector<std::pair<SearchFilters::AttachmentFilter, QString>> attachments = {
        {SearchFilters::AttachmentFilter::any, "Any"},
        {SearchFilters::AttachmentFilter::with, "With attachments"},
        {SearchFilters::AttachmentFilter::without, "Without attachments"}};
    expectRawTexts<SearchFilters::AttachmentFilter>(attachments, {"with", "With", "without attachments"});
    EXPECT_EQ(allAttachmentFilters(), casesOf(attachments));

    const std::vector<std::pair<SearchFilters::Direction, QString>> directions = {
        {SearchFilters::Direction::all, "All"},
        {SearchFilters::Direction::incoming, "Incoming"},
        {SearchFilters::Direction::outgoing, "Outgoing"}};
    expectRawTexts<SearchFilters::Direction>(directions, {"all", "Sent"});
    EXPECT_EQ(allDirections(), casesOf(directions));

    StringTable::install({{QStringLiteral("With attachments"), QStringLiteral("Mit Anhängen")}});
    EXPECT_EQ(label(SearchFilters::AttachmentFilter::with), QStringLiteral("Mit Anhängen"));
    EXPECT_EQ(label(SearchFilters::Direction::incoming), QStringLiteral("Incoming"));
    StringTable::install({});
}

TEST(TagRule, JsonFormLeavesAbsentValuesOut)
{
    const TagRule plain{QStringLiteral("Finance"), QStringLiteral("Invoices and budgets"), std::nullopt, std::nullopt};
    EXPECT_EQ(QJsonDocument(plain.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"description":"Invoices and budgets","name":"Finance"})"));

    const TagRule full{QStringLiteral("Urgent"), QString(), QStringLiteral("#FF3B30"), QString()};
    EXPECT_EQ(QJsonDocument(full.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"autoFileFolderId":"","colorHex":"#FF3B30","description":"","name":"Urgent"})"));
    EXPECT_EQ(full.id(), QStringLiteral("Urgent"));

    for (const TagRule &rule : {plain, full})
        EXPECT_EQ(TagRule::fromJson(rule.toJson()), rule);
    EXPECT_EQ(TagRule::decodeList(TagRule::encodeList({plain, full})), (QList<TagRule>{plain, full}));
}

TEST(TagRule, ReadingAcceptsNullOptionalsAndIgnoresUnknownKeys)
{
    const TagRule rule = TagRule::fromJson(
        Json::parseObject(R"({"name":"Lab","description":"d","colorHex":null,"autoFileFolderId":"AQMk","extra":1})"));
    EXPECT_EQ(rule, (TagRule{QStringLiteral("Lab"), QStringLiteral("d"), std::nullopt, QStringLiteral("AQMk")}));
}

TEST(TagRule, ReadingRejectsMissingOrMistypedKeys)
{
    const std::vector<QByteArray> rejected = {
        R"({"name":"Lab"})",
        R"({"description":"d"})",
        R"({"name":null,"description":"d"})",
        R"({"name":"Lab","description":3})",
        R"({"name":"Lab","description":"d","colorHex":7})",
        R"({"name":"Lab","description":"d","autoFileFolderId":false})",
    };
    for (const QByteArray &json : rejected)
        EXPECT_THROW(TagRule::fromJson(Json::parseObject(json)), DecodingError) << json.toStdString();

    // One bad element fails the whole stored list.
    EXPECT_THROW(TagRule::decodeList(R"([{"name":"a","description":""},{"name":"b"}])"), DecodingError);
    EXPECT_THROW(TagRule::decodeList(R"([{"name":"a","description":""},"b"])"), DecodingError);
    EXPECT_THROW(TagRule::decodeList(R"({"name":"a","description":""})"), DecodingError);
    EXPECT_THROW(TagRule::decodeList("[{"), DecodingError);
    EXPECT_EQ(TagRule::decodeList("[]"), QList<TagRule>());
}

TEST(TagFeedbackEvent, RawTexts)
{
    expectRawTexts<TagFeedbackEvent>({{TagFeedbackEvent::added, "added"},
                                      {TagFeedbackEvent::removed, "removed"},
                                      {TagFeedbackEvent::confirmed, "confirmed"}},
                                     {"Added", "remove", ""});
}

TEST(BlockedSender, IdentityIsTheAddressAndEveryFieldCounts)
{
    const BlockedSender sender{QStringLiteral("spam@example.org"), QStringLiteral("Spammer"),
                               QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    EXPECT_EQ(sender.id(), QStringLiteral("spam@example.org"));
    BlockedSender undated = sender;
    undated.createdAt = std::nullopt;
    BlockedSender renamed = sender;
    renamed.displayName = QStringLiteral("Other");
    for (const BlockedSender &changed : {undated, renamed}) {
        EXPECT_NE(changed, sender);
        EXPECT_NE(qHash(changed), qHash(sender));
    }
}

} // namespace
