#include "LocalTime.h"
#include "RawTextCases.h"

#include "FakeClock.h"

#include "domain/AIProcessingWindow.h"
#include "domain/AITaggingProgress.h"
#include "domain/ConnectionStatus.h"
#include "domain/Localized.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Times are local (Europe/Berlin); 29 March 2026 is the spring-forward day.

TEST(AIProcessingWindow, RawTextsAreTheLabelsInPickerOrder)
{
    const std::vector<std::pair<AIProcessingWindow, QString>> table = {
        {AIProcessingWindow::month, "Last month"},
        {AIProcessingWindow::threeMonths, "Last 3 months"},
        {AIProcessingWindow::sixMonths, "Last 6 months"},
        {AIProcessingWindow::year, "Last year"},
        {AIProcessingWindow::all, "All emails"},
    };
    expectRawTexts<AIProcessingWindow>(table, {"last month", "month", "All Emails", "Last 3 Months", ""});
    EXPECT_EQ(allAIProcessingWindows(), casesOf(table));
}

TEST(AIProcessingWindow, StoredValueFallsBackToThreeMonths)
{
    EXPECT_EQ(storedAIProcessingWindow(std::nullopt), AIProcessingWindow::threeMonths);
    EXPECT_EQ(storedAIProcessingWindow(QStringLiteral("last year")), AIProcessingWindow::threeMonths);
    EXPECT_EQ(storedAIProcessingWindow(QStringLiteral("Last year")), AIProcessingWindow::year);
    EXPECT_EQ(storedAIProcessingWindow(QStringLiteral("All emails")), AIProcessingWindow::all);
}

TEST(AIProcessingWindow, SentenceLabels)
{
    EXPECT_EQ(sentenceLabel(AIProcessingWindow::all), QStringLiteral("all mail"));
    EXPECT_EQ(sentenceLabel(AIProcessingWindow::threeMonths), QStringLiteral("the last 3 months"));
    EXPECT_EQ(sentenceLabel(AIProcessingWindow::year), QStringLiteral("the last year"));
    for (AIProcessingWindow window : allAIProcessingWindows()) {
        const QString sentence = sentenceLabel(window);
        EXPECT_EQ(sentence, sentence.toLower());
    }

    StringTable::install({{QStringLiteral("Last month"), QStringLiteral("Letzter Monat")},
                          {QStringLiteral("the last month"), QStringLiteral("den letzten Monat")}});
    EXPECT_EQ(label(AIProcessingWindow::month), QStringLiteral("Letzter Monat"));
    EXPECT_EQ(sentenceLabel(AIProcessingWindow::month), QStringLiteral("den letzten Monat"));
    StringTable::install({});
}

struct CutoffCase
{
    const char *name;
    AIProcessingWindow window;
    QDateTime now;
    QDateTime expected;
};

void PrintTo(const CutoffCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class AIProcessingWindowCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P(AIProcessingWindowCutoff, StepsBackOnTheLocalCalendar)
{
    EXPECT_EQ(cutoff(GetParam().window, GetParam().now), GetParam().expected);
    const FakeClock clock(GetParam().now);
    EXPECT_EQ(cutoff(GetParam().window, clock), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AIProcessingWindowCutoff,
    ::testing::Values(
        // Calendar months, not 30 days: 31 March back one month is 28 February.
        CutoffCase{"monthFromMonthEnd", AIProcessingWindow::month, local(2026, 3, 31, 12, 0), local(2026, 2, 28, 12, 0)},
        CutoffCase{"monthInLeapYear", AIProcessingWindow::month, local(2028, 3, 31, 8, 0), local(2028, 2, 29, 8, 0)},
        // Local wall-clock time is kept across the daylight-saving change.
        CutoffCase{"threeMonthsAcrossDst", AIProcessingWindow::threeMonths, local(2026, 5, 15, 9, 30),
                   local(2026, 2, 15, 9, 30)},
        CutoffCase{"sixMonthsFromAugust31", AIProcessingWindow::sixMonths, local(2026, 8, 31, 0, 0),
                   local(2026, 2, 28, 0, 0)},
        CutoffCase{"yearFromLeapDay", AIProcessingWindow::year, local(2028, 2, 29, 23, 59), local(2027, 2, 28, 23, 59)},
        // A wall-clock time that does not exist on the target day moves forward.
        CutoffCase{"monthIntoTheDstGap", AIProcessingWindow::month, local(2026, 4, 29, 2, 30),
                   local(2026, 3, 29, 3, 30)},
        CutoffCase{"allIsTheDistantPast", AIProcessingWindow::all, local(2026, 3, 2, 9, 0),
                   QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AIProcessingWindow, InsideMeansDatedAndNotBeforeTheCutoff)
{
    const QDateTime now = local(2026, 3, 31, 12, 0);
    const QDateTime limit = cutoff(AIProcessingWindow::month, now);
    EXPECT_TRUE(isInsideWindow(limit, limit));
    EXPECT_TRUE(isInsideWindow(now, limit));
    EXPECT_FALSE(isInsideWindow(limit.addMSecs(-1), limit));
    EXPECT_FALSE(isInsideWindow(std::nullopt, limit));
    EXPECT_FALSE(isInsideWindow(std::nullopt, cutoff(AIProcessingWindow::all, now)));
    EXPECT_TRUE(isInsideWindow(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), cutoff(AIProcessingWindow::all, now)));
}

TEST(ConnectionStatus, ComparesCaseAndText)
{
    EXPECT_EQ(ConnectionStatus::idle(), ConnectionStatus::idle());
    EXPECT_EQ(ConnectionStatus(), ConnectionStatus::idle());
    EXPECT_EQ(ConnectionStatus::failed("Timed out"), ConnectionStatus::failed("Timed out"));
    EXPECT_NE(ConnectionStatus::failed("Timed out"), ConnectionStatus::failed("Refused"));
    EXPECT_NE(ConnectionStatus::failed("x"), ConnectionStatus::connected("x"));
    EXPECT_NE(ConnectionStatus::loading(""), ConnectionStatus::idle());
    EXPECT_EQ(ConnectionStatus::loading("Opening your mailbox…").text(), QStringLiteral("Opening your mailbox…"));
}

TEST(AITaggingProgress, ComparesPhaseAndCounts)
{
    const QDateTime until(QDate(2026, 3, 2), QTime(9, 1), Qt::UTC);
    const AITaggingProgress waiting{AITaggingProgress::Phase::waitingForProvider(until), 3, 10, 1,
                                    AIProcessingWindow::month};
    AITaggingProgress later = waiting;
    later.phase = AITaggingProgress::Phase::waitingForProvider(until.addMSecs(1));
    AITaggingProgress otherWindow = waiting;
    otherWindow.window = AIProcessingWindow::year;
    EXPECT_EQ(waiting, (AITaggingProgress{AITaggingProgress::Phase::waitingForProvider(until), 3, 10, 1,
                                          AIProcessingWindow::month}));
    EXPECT_NE(waiting, later);
    EXPECT_NE(waiting, otherWindow);

    EXPECT_EQ(AITaggingProgress::Phase::failed("Quota"), AITaggingProgress::Phase::failed("Quota"));
    EXPECT_NE(AITaggingProgress::Phase::failed("Quota"), AITaggingProgress::Phase::failed("quota"));
    EXPECT_NE(AITaggingProgress::Phase::failed(""), AITaggingProgress::Phase::processing());
}

} // namespace
