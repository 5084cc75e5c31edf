#include "domain/LocalCalendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

// The test main runs in Europe/Berlin: clocks go forward on 29 March 2026 at
// 02:00 (CET → CEST) and back on 25 October 2026 at 03:00 (CEST → CET).
namespace {

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Sets the process's time zone for one test and puts the previous one back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        if (const char *previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<std::string> m_previous;
};

struct PlaceCase
{
    const char *name;
    const char *zone;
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
    const ScopedTimeZone zone(c.zone);
    EXPECT_EQ(LocalCalendar::place(c.date, c.time), c.expected);
}

// Australia/Lord_Howe moves by half an hour: forward on 4 October 2026 at
// 02:00 (+10:30 → +11), back on 5 April 2026 at 02:00 (+11 → +10:30).
constexpr char kBerlin[] = "Europe/Berlin";
constexpr char kLordHowe[] = "Australia/Lord_Howe";

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalCalendarPlace,
    ::testing::Values(
        PlaceCase{"winter", kBerlin, QDate(2026, 1, 15), QTime(9, 0), utc(2026, 1, 15, 8, 0)},
        PlaceCase{"summer", kBerlin, QDate(2026, 7, 15), QTime(9, 0), utc(2026, 7, 15, 7, 0)},
        PlaceCase{"beforeGap", kBerlin, QDate(2026, 3, 29), QTime(1, 59), utc(2026, 3, 29, 0, 59)},
        // 02:00 to 02:59 do not exist on the spring-forward day: each becomes
        // 03:00 summer time, the first time after the gap.
        PlaceCase{"gapStart", kBerlin, QDate(2026, 3, 29), QTime(2, 0), utc(2026, 3, 29, 1, 0)},
        PlaceCase{"springGap", kBerlin, QDate(2026, 3, 29), QTime(2, 30), utc(2026, 3, 29, 1, 0)},
        PlaceCase{"gapEnd", kBerlin, QDate(2026, 3, 29), QTime(2, 59), utc(2026, 3, 29, 1, 0)},
        PlaceCase{"afterGap", kBerlin, QDate(2026, 3, 29), QTime(3, 0), utc(2026, 3, 29, 1, 0)},
        // 02:30 happens twice on the fall-back day; the first is still
        // summer time.
        PlaceCase{"repeatedHour", kBerlin, QDate(2026, 10, 25), QTime(2, 30), utc(2026, 10, 25, 0, 30)},
        PlaceCase{"afterRepeat", kBerlin, QDate(2026, 10, 25), QTime(3, 0), utc(2026, 10, 25, 2, 0)},
        PlaceCase{"halfHourGap", kLordHowe, QDate(2026, 10, 4), QTime(2, 15), utc(2026, 10, 3, 15, 30)},
        PlaceCase{"halfHourGapStart", kLordHowe, QDate(2026, 10, 4), QTime(2, 0), utc(2026, 10, 3, 15, 30)},
        PlaceCase{"halfHourAfterGap", kLordHowe, QDate(2026, 10, 4), QTime(2, 30), utc(2026, 10, 3, 15, 30)},
        PlaceCase{"halfHourRepeat", kLordHowe, QDate(2026, 4, 5), QTime(1, 45), utc(2026, 4, 4, 14, 45)},
        PlaceCase{"halfHourAfterRepeat", kLordHowe, QDate(2026, 4, 5), QTime(2, 0), utc(2026, 4, 4, 15, 30)}),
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
    // Landing in the gap moves to its end.
    EXPECT_EQ(LocalCalendar::addDays(utc(2026, 4, 5, 0, 30), -7), utc(2026, 3, 29, 1, 0));

    EXPECT_EQ(LocalCalendar::addMonths(utc(2026, 3, 31, 8, 0), -1), utc(2026, 2, 28, 9, 0));
    EXPECT_EQ(LocalCalendar::addMonths(utc(2028, 3, 31, 8, 0), -1), utc(2028, 2, 29, 9, 0));
    EXPECT_FALSE(LocalCalendar::addDays(QDateTime(), 1).isValid());
}

TEST(LocalCalendar, HugeMonthCountsAreRefusedNotWrapped)
{
    const QDateTime start = utc(2026, 1, 15, 11, 0);
    // 2^32 + 1 months would wrap to one month in an int.
    for (const qint64 months : {(qint64(1) << 32) + 1, qint64(std::numeric_limits<int>::max()),
                                qint64(std::numeric_limits<int>::min()), qint64(120001), qint64(-120001)})
        EXPECT_FALSE(LocalCalendar::addMonths(start, months).isValid()) << months;
    EXPECT_EQ(LocalCalendar::dayOf(LocalCalendar::addMonths(start, 120000)), QDate(12026, 1, 15));
    EXPECT_EQ(LocalCalendar::dayOf(LocalCalendar::addMonths(start, -12000)), QDate(1026, 1, 15));
}

} // namespace
