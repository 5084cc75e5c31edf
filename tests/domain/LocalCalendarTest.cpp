#include "domain/LocalCalendar.h"

#include <gtest/gtest.h>

// The test main runs in Europe/Berlin: clocks go forward on 29 March 2026 at
// 02:00 (CET → CEST) and back on 25 October 2026 at 03:00 (CEST → CET).
namespace {

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

struct PlaceCase
{
    const char *name;
    QDate date;
    QTime time;
    QDateTime expected;
};

class LocalCalendarPlace : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(LocalCalendarPlace, GivesTheNextExistingTimeAndTheFirstOccurrence)
{
    const PlaceCase &c = GetParam();
    EXPECT_EQ(LocalCalendar::place(c.date, c.time), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalCalendarPlace,
    ::testing::Values(
        PlaceCase{"winter", QDate(2026, 1, 15), QTime(9, 0), utc(2026, 1, 15, 8, 0)},
        PlaceCase{"summer", QDate(2026, 7, 15), QTime(9, 0), utc(2026, 7, 15, 7, 0)},
        // 02:30 does not exist on the spring-forward day: half an hour past
        // the gap's start is 03:30 summer time.
        PlaceCase{"springGap", QDate(2026, 3, 29), QTime(2, 30), utc(2026, 3, 29, 1, 30)},
        PlaceCase{"afterGap", QDate(2026, 3, 29), QTime(3, 0), utc(2026, 3, 29, 1, 0)},
        // 02:30 happens twice on the fall-back day; the first is still
        // summer time.
        PlaceCase{"repeatedHour", QDate(2026, 10, 25), QTime(2, 30), utc(2026, 10, 25, 0, 30)},
        PlaceCase{"afterRepeat", QDate(2026, 10, 25), QTime(3, 0), utc(2026, 10, 25, 2, 0)}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

TEST(LocalCalendar, StartOfDayAndDayCountsFollowTheLocalDay)
{
    // 23:30 UTC on 14 January is already 15 January in Berlin.
    EXPECT_EQ(LocalCalendar::startOfDay(utc(2026, 1, 14, 23, 30)), utc(2026, 1, 14, 23, 0));
    EXPECT_EQ(LocalCalendar::startOfDay(utc(2026, 3, 29, 12, 0)), utc(2026, 3, 28, 23, 0));
    EXPECT_EQ(LocalCalendar::startOfDay(QDateTime()), QDateTime());

    // Days are counted by the calendar, not in 24-hour steps: 40 minutes
    // across midnight are one day, 22 hours within the 23-hour day are none.
    EXPECT_EQ(LocalCalendar::daysBetween(utc(2026, 3, 28, 22, 50), utc(2026, 3, 28, 23, 30)), 1);
    EXPECT_EQ(LocalCalendar::daysBetween(utc(2026, 3, 28, 23, 30), utc(2026, 3, 29, 21, 30)), 0);
    EXPECT_EQ(LocalCalendar::daysBetween(utc(2026, 3, 29, 21, 0), utc(2026, 3, 29, 22, 10)), 1);
    EXPECT_EQ(LocalCalendar::daysBetween(utc(2026, 5, 10, 10, 0), utc(2026, 5, 7, 10, 0)), -3);
}

TEST(LocalCalendar, AddingKeepsTheWallClockTimeAndClampsMonths)
{
    // 5 April 12:00 CEST minus a week is 29 March 12:00 CEST; 28 March 12:00
    // is still winter time.
    EXPECT_EQ(LocalCalendar::addDays(utc(2026, 4, 5, 10, 0), -7), utc(2026, 3, 29, 10, 0));
    EXPECT_EQ(LocalCalendar::addDays(utc(2026, 4, 5, 10, 0), -8), utc(2026, 3, 28, 11, 0));
    // Landing in the gap moves forward past it.
    EXPECT_EQ(LocalCalendar::addDays(utc(2026, 4, 5, 0, 30), -7), utc(2026, 3, 29, 1, 30));

    EXPECT_EQ(LocalCalendar::addMonths(utc(2026, 3, 31, 8, 0), -1), utc(2026, 2, 28, 9, 0));
    EXPECT_EQ(LocalCalendar::addMonths(utc(2028, 3, 31, 8, 0), -1), utc(2028, 2, 29, 9, 0));
    EXPECT_FALSE(LocalCalendar::addDays(QDateTime(), 1).isValid());
}

} // namespace
