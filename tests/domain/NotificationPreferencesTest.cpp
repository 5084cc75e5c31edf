#include "RawTextCases.h"

#include "domain/NotificationMode.h"
#include "domain/NotificationSchedule.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationMode, TextsAreTheSettingLabels)
{
    const std::vector<std::pair<NotificationMode, QString>> table = {
        {NotificationMode::allNew, "Every new email"},
        {NotificationMode::actionItems, "Only action items"},
        {NotificationMode::selectedTags, "Only selected tags"},
    };
    expectRawTexts(table, {"every new email", "Every New Email", "allNew"});
    EXPECT_EQ(allNotificationModes(), casesOf(table));
    EXPECT_EQ(label(NotificationMode::actionItems), QString("Only action items"));
}

// 2 March 2026 is a Monday; 7 and 8 March are Saturday and Sunday.
QDateTime berlin(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
}

NotificationSchedule quietHours(int start, int end)
{
    NotificationSchedule schedule;
    schedule.quietHoursEnabled = true;
    schedule.quietStartMinutes = start;
    schedule.quietEndMinutes = end;
    return schedule;
}

NotificationSchedule workdays(QSet<int> days)
{
    NotificationSchedule schedule = quietHours(1320, 420);
    schedule.quietHoursEnabled = false;
    schedule.workdaysOnly = true;
    schedule.workdays = std::move(days);
    return schedule;
}

struct ScheduleCase
{
    const char *name;
    NotificationSchedule schedule;
    QDateTime at;
    bool suppressed;
};

class NotificationScheduleSuppression : public ::testing::TestWithParam<ScheduleCase>
{
};

TEST_P(NotificationScheduleSuppression, FollowsWorkdaysThenQuietHours)
{
    const ScheduleCase &c = GetParam();
    EXPECT_EQ(c.schedule.isSuppressed(c.at), c.suppressed);
}

const QSet<int> kMondayToFriday{2, 3, 4, 5, 6};

INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationScheduleSuppression,
    ::testing::Values(
        ScheduleCase{"overnightLate", quietHours(1320, 420), berlin(3, 23, 30), true},
        ScheduleCase{"overnightStart", quietHours(1320, 420), berlin(3, 22, 0), true},
        ScheduleCase{"overnightEarly", quietHours(1320, 420), berlin(3, 6, 59), true},
        ScheduleCase{"overnightEnd", quietHours(1320, 420), berlin(3, 7, 0), false},
        ScheduleCase{"overnightBefore", quietHours(1320, 420), berlin(3, 21, 59), false},
        ScheduleCase{"daytimeStart", quietHours(540, 1020), berlin(3, 9, 0), true},
        ScheduleCase{"daytimeEnd", quietHours(540, 1020), berlin(3, 17, 0), false},
        ScheduleCase{"emptyWindow", quietHours(600, 600), berlin(3, 10, 0), false},
        ScheduleCase{"quietHoursOff",
                     [] {
                         NotificationSchedule s = quietHours(540, 1020);
                         s.quietHoursEnabled = false;
                         return s;
                     }(),
                     berlin(3, 10, 0), false},
        ScheduleCase{"saturday", workdays(kMondayToFriday), berlin(7, 12, 0), true},
        ScheduleCase{"sunday", workdays(kMondayToFriday), berlin(8, 12, 0), true},
        ScheduleCase{"monday", workdays(kMondayToFriday), berlin(2, 12, 0), false},
        ScheduleCase{"friday", workdays(kMondayToFriday), berlin(6, 12, 0), false},
        ScheduleCase{"sundayOnlyWorker", workdays({1}), berlin(8, 12, 0), false},
        ScheduleCase{"noWorkdays", workdays({}), berlin(3, 12, 0), true},
        ScheduleCase{"weekendIgnoredWhenOff",
                     [] {
                         NotificationSchedule s = workdays(kMondayToFriday);
                         s.workdaysOnly = false;
                         return s;
                     }(),
                     berlin(7, 12, 0), false},
        // A non-working day is suppressed even outside the quiet hours.
        ScheduleCase{"weekendOverridesQuietHours",
                     [] {
                         NotificationSchedule s = quietHours(1320, 420);
                         s.workdaysOnly = true;
                         s.workdays = kMondayToFriday;
                         return s;
                     }(),
                     berlin(7, 12, 0), true}),
    [](const ::testing::TestParamInfo<ScheduleCase> &info) { return std::string(info.param.name); });

TEST(NotificationSchedule, TheGivenZoneDecidesTheLocalTimeAndWeekday)
{
    NotificationSchedule schedule = quietHours(1320, 420);
    schedule.workdaysOnly = true;
    schedule.workdays = kMondayToFriday;
    // Friday 23:30 UTC: quiet on Friday night in London, but already
    // Saturday 08:30 in Tokyo.
    const QDateTime fridayNight(QDate(2026, 3, 6), QTime(23, 30), Qt::UTC);
    const QTimeZone london("Europe/London");
    const QTimeZone tokyo("Asia/Tokyo");
    ASSERT_TRUE(london.isValid() && tokyo.isValid());
    EXPECT_TRUE(schedule.isSuppressed(fridayNight, london));
    schedule.quietHoursEnabled = false;
    EXPECT_FALSE(schedule.isSuppressed(fridayNight, london));
    EXPECT_TRUE(schedule.isSuppressed(fridayNight, tokyo));
}

TEST(NotificationSchedule, WeekdaysAreNumberedFromSunday)
{
    EXPECT_EQ(sundayFirstWeekday(Qt::Sunday), 1);
    EXPECT_EQ(sundayFirstWeekday(Qt::Monday), 2);
    EXPECT_EQ(sundayFirstWeekday(Qt::Saturday), 7);
}

} // namespace
