// Dates and clock stamps of the demo scene (tests run in Europe/Berlin).
#include "store/DemoSeedDates.h"

#include <gtest/gtest.h>

namespace {

QDateTime berlin(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Europe/Berlin"));
}

TEST(DemoSeedDatesTest, clockStampTruncatesToWholeMilliseconds)
{
    EXPECT_EQ(DemoSeedDates::clockStamp(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()), QStringLiteral("demo-ann")),
              QStringLiteral("0000000000000-0000-demo-ann"));
    // 0.9999 s after the epoch: Qt holds whole milliseconds, so 999.
    EXPECT_EQ(DemoSeedDates::clockStamp(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()).addMSecs(999),
                                        QStringLiteral("d")),
              QStringLiteral("0000000000999-0000-d"));
    EXPECT_EQ(DemoSeedDates::clockStamp(berlin(2026, 3, 2, 10), QStringLiteral("d")),
              QStringLiteral("1772442000000-0000-d"));
}

TEST(DemoSeedDatesTest, upcomingFridayIsNeverLessThanTwoDaysAway)
{
    const std::pair<QDateTime, QDate> cases[] = {
        {berlin(2026, 3, 4), QDate(2026, 3, 6)},  // Wednesday
        {berlin(2026, 3, 5), QDate(2026, 3, 13)}, // Thursday
        {berlin(2026, 3, 6), QDate(2026, 3, 13)}, // Friday
        {berlin(2026, 3, 8), QDate(2026, 3, 13)}, // Sunday
        {berlin(2026, 3, 25, 23), QDate(2026, 3, 27)},
    };
    for (const auto &[now, friday] : cases)
        EXPECT_EQ(DemoSeedDates::upcomingFriday(now), double(friday.startOfDay().toSecsSinceEpoch()))
            << now.toString(Qt::ISODate).toStdString();
}

TEST(DemoSeedDatesTest, dayOffsetKeepsTheWallTimeAcrossClockChanges)
{
    // Summer time starts in Berlin on 29 March 2026: that day has 23 hours.
    const QDateTime base = berlin(2026, 3, 28, 10);
    EXPECT_EQ(DemoSeedDates::dayOffset(base, 1), double(base.toSecsSinceEpoch() + 23 * 3600));
    EXPECT_EQ(DemoSeedDates::dayOffset(base, -3), double(base.toSecsSinceEpoch() - 3 * 86400));
}

TEST(DemoSeedDatesTest, notesAreFiledUnderTheMondayOfTheirWeek)
{
    EXPECT_EQ(DemoSeedDates::noteWeekStart(berlin(2026, 3, 8)), QStringLiteral("2026-03-02")); // Sunday
    EXPECT_EQ(DemoSeedDates::noteWeekStart(berlin(2026, 3, 2)), QStringLiteral("2026-03-02")); // Monday
    EXPECT_EQ(DemoSeedDates::noteWeekStart(berlin(2026, 3, 7, 23)), QStringLiteral("2026-03-02"));
    // Monday 00:30 in Berlin is still Sunday in UTC; the week is local.
    EXPECT_EQ(DemoSeedDates::noteWeekStart(QDateTime(QDate(2026, 3, 9), QTime(0, 30), QTimeZone("Europe/Berlin"))),
              QStringLiteral("2026-03-09"));
}

} // namespace
