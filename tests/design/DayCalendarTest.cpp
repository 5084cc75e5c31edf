#include "design/DayCalendar.h"
#include "design/MonoDatePickerModel.h"
#include "design/MonoDateRange.h"
#include "design/MonoDateStorage.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSunday = 1;
constexpr int kMonday = 2;

QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

DayCalendar calendar(int firstWeekday = kSunday)
{
    return DayCalendar(berlin(), firstWeekday, QLocale(QLocale::English, QLocale::UnitedStates));
}

// Midnight of a Berlin day, as the UTC instant the controls store.
QDateTime day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).startOfDay(berlin()).toUTC();
}

QDateTime berlinTime(int year, int month, int dayOfMonth, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute), berlin()).toUTC();
}

struct GridCase
{
    const char *name;
    QDate month;
    int firstWeekday;
    int rows;
    QDate firstCell;
    QDate lastCell;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

class MonthGrid : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(MonthGrid, ShowsWholeWeeksAroundTheMonth)
{
    const GridCase &c = GetParam();
    const DayCalendar cal = calendar(c.firstWeekday);
    const QList<QDateTime> cells = cal.gridDays(cal.startOfDay(c.month));
    ASSERT_EQ(cells.size(), c.rows * 7);
    EXPECT_EQ(cal.day(cells.first()), c.firstCell);
    EXPECT_EQ(cal.day(cells.last()), c.lastCell);
    // One cell per calendar day, every one at local midnight, also across
    // daylight-saving changes.
    for (qsizetype k = 0; k < cells.size(); ++k) {
        const QDateTime local = cells.at(k).toTimeZone(berlin());
        EXPECT_EQ(local.time(), QTime(0, 0)) << k;
        EXPECT_EQ(local.date(), c.firstCell.addDays(k)) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthGrid,
    ::testing::Values(
        GridCase{"February 2026 from Sunday", QDate(2026, 2, 1), kSunday, 4, QDate(2026, 2, 1), QDate(2026, 2, 28)},
        GridCase{"February 2026 from Monday", QDate(2026, 2, 1), kMonday, 5, QDate(2026, 1, 26), QDate(2026, 3, 1)},
        GridCase{"March 2025 from Sunday", QDate(2025, 3, 1), kSunday, 6, QDate(2025, 2, 23), QDate(2025, 4, 5)},
        // Clocks go forward on 29 March 2026 and back on 25 October 2026.
        GridCase{"March 2026 spring forward", QDate(2026, 3, 1), kMonday, 6, QDate(2026, 2, 23), QDate(2026, 4, 5)},
        GridCase{"October 2026 fall back", QDate(2026, 10, 1), kSunday, 5, QDate(2026, 9, 27), QDate(2026, 10, 31)},
        GridCase{"leap February 2028", QDate(2028, 2, 1), kSunday, 5, QDate(2028, 1, 30), QDate(2028, 3, 4)}));

TEST(DayCalendar, DaylightSavingDaysAreShortAndLong)
{
    const DayCalendar cal = calendar();
    const QList<QDateTime> march = cal.gridDays(day(2026, 3, 1));
    const auto index = [&](const QDateTime &d) { return march.indexOf(d); };
    const qsizetype spring = index(day(2026, 3, 29));
    ASSERT_GE(spring, 0);
    EXPECT_EQ(march.at(spring).secsTo(march.at(spring + 1)), 23 * 3600);

    const QList<QDateTime> october = cal.gridDays(day(2026, 10, 1));
    const qsizetype autumn = october.indexOf(day(2026, 10, 25));
    ASSERT_GE(autumn, 0);
    EXPECT_EQ(october.at(autumn).secsTo(october.at(autumn + 1)), 25 * 3600);
}

TEST(DayCalendar, MonthStartAndDayStartUseLocalTime)
{
    const DayCalendar cal = calendar();
    const struct
    {
        QDateTime moment;
        QDateTime dayStart;
        QDateTime monthStart;
    } cases[] = {
        // 23:30 UTC on 31 March is already 1 April in Berlin.
        {QDateTime(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC), day(2026, 4, 1), day(2026, 4, 1)},
        {QDateTime(QDate(2026, 3, 31), QTime(21, 30), Qt::UTC), day(2026, 3, 31), day(2026, 3, 1)},
        {berlinTime(2026, 3, 29, 3, 30), day(2026, 3, 29), day(2026, 3, 1)},
        {berlinTime(2026, 10, 25, 2, 30), day(2026, 10, 25), day(2026, 10, 1)},
        {berlinTime(2025, 12, 31, 23, 59), day(2025, 12, 31), day(2025, 12, 1)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cal.startOfDay(c.moment), c.dayStart) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cal.monthStart(c.moment), c.monthStart) << c.moment.toString(Qt::ISODate).toStdString();
    }
    EXPECT_FALSE(cal.monthStart(QDateTime()).isValid());
}

TEST(DayCalendar, AddingMonthsStaysOnTheFirstAcrossYearsAndDaylightSaving)
{
    const DayCalendar cal = calendar();
    EXPECT_EQ(cal.addingMonths(day(2026, 3, 1), 1), day(2026, 4, 1));
    EXPECT_EQ(cal.addingMonths(day(2026, 1, 1), -1), day(2025, 12, 1));
    EXPECT_EQ(cal.addingMonths(day(2025, 12, 1), 1), day(2026, 1, 1));
    EXPECT_EQ(cal.addingMonths(day(2026, 10, 1), 1), day(2026, 11, 1));
    EXPECT_EQ(cal.addingDays(day(2026, 3, 28), 1), day(2026, 3, 29));
    EXPECT_EQ(cal.addingDays(day(2026, 3, 29), 1), day(2026, 3, 30));
}

TEST(DayCalendar, WeekdayHeadsStartOnTheFirstWeekday)
{
    EXPECT_EQ(calendar(kSunday).weekdaySymbols(),
              (QStringList{"S", "M", "T", "W", "T", "F", "S"}));
    EXPECT_EQ(calendar(kMonday).weekdaySymbols(),
              (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    const DayCalendar german(berlin(), kMonday, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.weekdaySymbols().first(), QStringLiteral("M"));
    EXPECT_EQ(german.weekdaySymbols().at(3), QStringLiteral("D"));
}

TEST(DayCalendar, DateTextsInTheLocale)
{
    const DayCalendar english = calendar();
    EXPECT_EQ(english.monthTitle(day(2025, 3, 1)), QStringLiteral("March 2025"));
    EXPECT_EQ(english.abbreviatedDate(day(2025, 3, 3)), QStringLiteral("Mar 3, 2025"));
    EXPECT_EQ(english.numericDate(day(2025, 3, 3)), QStringLiteral("3/3/2025"));
    EXPECT_EQ(english.completeDate(day(2025, 3, 3)), QStringLiteral("Monday, March 3, 2025"));

    const DayCalendar german(berlin(), kMonday, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.monthTitle(day(2025, 3, 1)), QStringLiteral("M\u00E4rz 2025"));
    EXPECT_EQ(german.numericDate(day(2025, 3, 3)), QStringLiteral("03.03.2025"));
    EXPECT_TRUE(german.abbreviatedDate(day(2025, 3, 3)).contains(QStringLiteral("2025")));
    EXPECT_FALSE(german.abbreviatedDate(day(2025, 3, 3)).contains(QStringLiteral("Montag")));
}

// The month grid picker.

class DatePicker : public ::testing::Test
{
protected:
    DatePicker()
        : clock(std::make_shared<FakeClock>(berlinTime(2025, 3, 14, 10)))
    {
    }

    MonoDatePickerModel makePicker(const QDateTime &initial, int firstWeekday = kSunday)
    {
        selection = Binding<QDateTime>::holding(initial);
        return MonoDatePickerModel(selection, clock, [firstWeekday] { return calendar(firstWeekday); });
    }

    std::shared_ptr<FakeClock> clock;
    Binding<QDateTime> selection;
};

TEST_F(DatePicker, OpensOnTheSelectionsMonthWithCellStates)
{
    MonoDatePickerModel picker = makePicker(berlinTime(2025, 3, 20, 15));
    EXPECT_EQ(picker.displayedMonth(), day(2025, 3, 1));
    EXPECT_EQ(picker.monthTitle(), QStringLiteral("March 2025"));
    EXPECT_TRUE(picker.showsToday());

    const QList<DayCellState> cells = picker.cells();
    ASSERT_EQ(cells.size(), 42);
    EXPECT_EQ(cells.first().label, QStringLiteral("23"));
    EXPECT_FALSE(cells.first().inMonth);
    const DayCellState &today = cells.at(6 + 14 - 1 + 0); // 6 leading days, 14 March
    EXPECT_EQ(today.label, QStringLiteral("14"));
    EXPECT_TRUE(today.isToday);
    EXPECT_FALSE(today.isSelected);
    EXPECT_EQ(today.accessibilityValue(), QStringLiteral("Today"));
    EXPECT_EQ(today.accessibilityLabel, QStringLiteral("Friday, March 14, 2025"));
    const DayCellState &selected = cells.at(6 + 20 - 1);
    EXPECT_TRUE(selected.isSelected && selected.inMonth);
    EXPECT_EQ(selected.accessibilityValue(), QStringLiteral("Selected"));
    EXPECT_EQ(cells.last().label, QStringLiteral("5"));
}

TEST_F(DatePicker, PickingALeadingDaySelectsItsStartAndShowsItsMonth)
{
    MonoDatePickerModel picker = makePicker(day(2025, 3, 10));
    picker.pick(berlinTime(2025, 2, 28, 17, 45));
    EXPECT_EQ(selection.get(), day(2025, 2, 28));
    EXPECT_EQ(picker.displayedMonth(), day(2025, 2, 1));
    EXPECT_FALSE(picker.showsToday());
}

TEST_F(DatePicker, PickingADayOfTheMonthKeepsTheView)
{
    MonoDatePickerModel picker = makePicker(day(2025, 3, 10));
    picker.pick(day(2025, 3, 31));
    EXPECT_EQ(selection.get(), day(2025, 3, 31));
    EXPECT_EQ(picker.displayedMonth(), day(2025, 3, 1));
}

TEST_F(DatePicker, PagingNeverWritesTheSelection)
{
    MonoDatePickerModel picker = makePicker(day(2025, 3, 10));
    picker.step(1);
    picker.step(1);
    EXPECT_EQ(picker.displayedMonth(), day(2025, 5, 1));
    picker.step(-5);
    EXPECT_EQ(picker.displayedMonth(), day(2024, 12, 1));
    EXPECT_EQ(selection.get(), day(2025, 3, 10));
    picker.backToToday();
    EXPECT_EQ(picker.displayedMonth(), day(2025, 3, 1));
    EXPECT_TRUE(picker.showsToday());
    EXPECT_EQ(selection.get(), day(2025, 3, 10));
}

TEST_F(DatePicker, FollowsASelectionChangedByTheCaller)
{
    MonoDatePickerModel picker = makePicker(day(2025, 3, 10));
    selection.set(day(2025, 3, 25));
    picker.selectionDidChange();
    EXPECT_EQ(picker.displayedMonth(), day(2025, 3, 1));
    selection.set(day(2026, 10, 25));
    picker.selectionDidChange();
    EXPECT_EQ(picker.displayedMonth(), day(2026, 10, 1));
}

TEST_F(DatePicker, TodaySelectedShowsBothWords)
{
    MonoDatePickerModel picker = makePicker(day(2025, 3, 14));
    const QList<DayCellState> cells = picker.cells();
    const auto it = std::find_if(cells.begin(), cells.end(), [](const DayCellState &c) { return c.isToday; });
    ASSERT_NE(it, cells.end());
    EXPECT_TRUE(it->isSelected);
    EXPECT_EQ(it->accessibilityValue(), QStringLiteral("Today, Selected"));
}

TEST_F(DatePicker, TodayFollowsTheClockAcrossMidnight)
{
    MonoDatePickerModel picker = makePicker(day(2025, 3, 31));
    clock->setNow(berlinTime(2025, 3, 31, 23, 59));
    EXPECT_TRUE(picker.showsToday());
    clock->advance(std::chrono::minutes(2));
    EXPECT_FALSE(picker.showsToday());
    EXPECT_EQ(picker.startOfToday(), day(2025, 4, 1));
}

// The storages behind the date fields.

TEST(DateStorage, OperationsPerKind)
{
    const DayCalendar cal = calendar();
    const QDateTime today = day(2025, 3, 14);

    auto required = Binding<QDateTime>::holding(day(2025, 1, 2));
    const MonoDateStorage fixed = MonoDateStorage::required(required);
    fixed.select(berlinTime(2025, 5, 6, 13), cal);
    EXPECT_EQ(required.get(), day(2025, 5, 6));
    fixed.clear();
    EXPECT_EQ(fixed.selectedDate(), day(2025, 5, 6));
    EXPECT_FALSE(fixed.offersClear());

    auto optionalDate = Binding<std::optional<QDateTime>>::holding(std::nullopt);
    const MonoDateStorage unclearable = MonoDateStorage::optional(optionalDate, false);
    EXPECT_EQ(unclearable.pickerDate(today), today);
    EXPECT_EQ(optionalDate.get(), std::nullopt); // opening on today writes nothing
    unclearable.select(berlinTime(2025, 3, 29, 23, 30), cal);
    EXPECT_EQ(optionalDate.get(), day(2025, 3, 29));
    unclearable.clear();
    EXPECT_EQ(optionalDate.get(), day(2025, 3, 29));
    EXPECT_FALSE(unclearable.offersClear());

    const MonoDateStorage clearable = MonoDateStorage::optional(optionalDate, true);
    EXPECT_TRUE(clearable.offersClear());
    clearable.clear();
    EXPECT_EQ(optionalDate.get(), std::nullopt);
    EXPECT_FALSE(clearable.offersClear());

    auto bound = Binding<QDateTime>::holding(day(2025, 2, 2));
    auto isOn = Binding<bool>::holding(false);
    const MonoDateStorage filter = MonoDateStorage::enabled(bound, isOn);
    EXPECT_EQ(filter.selectedDate(), std::nullopt);
    EXPECT_EQ(filter.pickerDate(today), day(2025, 2, 2));
    EXPECT_FALSE(filter.offersClear());
    filter.select(day(2025, 2, 20), cal);
    EXPECT_TRUE(isOn.get());
    EXPECT_EQ(filter.selectedDate(), day(2025, 2, 20));
    EXPECT_TRUE(filter.offersClear());
    filter.clear();
    EXPECT_FALSE(isOn.get());
    EXPECT_EQ(bound.get(), day(2025, 2, 20));
    EXPECT_EQ(filter.pickerDate(today), day(2025, 2, 20));
}

struct RangeCase
{
    const char *name;
    MonoDateRange::Normalization normalization;
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    MonoDateRange::Endpoint endpoint;
    QDateTime picked;
    std::optional<QDateTime> expectedFrom;
    std::optional<QDateTime> expectedTo;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateRangePick : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(DateRangePick, StoresTheDayAndKeepsTheOrderWhenAsked)
{
    const RangeCase &c = GetParam();
    auto fromDate = Binding<QDateTime>::holding(c.from.value_or(day(2000, 1, 1)));
    auto fromOn = Binding<bool>::holding(c.from.has_value());
    auto toDate = Binding<std::optional<QDateTime>>::holding(c.to);
    const MonoDateStorage from = MonoDateStorage::enabled(fromDate, fromOn);
    const MonoDateStorage to = MonoDateStorage::optional(toDate, true);

    MonoDateRange::pick(c.picked, c.endpoint, from, to, c.normalization, calendar());
    EXPECT_EQ(from.selectedDate(), c.expectedFrom);
    EXPECT_EQ(to.selectedDate(), c.expectedTo);
}

using MonoDateRange::Endpoint;
using MonoDateRange::Normalization;

INSTANTIATE_TEST_SUITE_P(
    Picks, DateRangePick,
    ::testing::Values(
        RangeCase{"end before start moves the start", Normalization::clampOpposite, day(2025, 3, 10), day(2025, 3, 20),
                  Endpoint::to, day(2025, 3, 5), day(2025, 3, 5), day(2025, 3, 5)},
        RangeCase{"start after end moves the end", Normalization::clampOpposite, day(2025, 3, 10), day(2025, 3, 20),
                  Endpoint::from, berlinTime(2025, 3, 25, 18), day(2025, 3, 25), day(2025, 3, 25)},
        RangeCase{"start on the end's day leaves the end", Normalization::clampOpposite, day(2025, 3, 10),
                  day(2025, 3, 20), Endpoint::from, berlinTime(2025, 3, 20, 12), day(2025, 3, 20), day(2025, 3, 20)},
        RangeCase{"no normalization allows a crossed range", Normalization::none, day(2025, 3, 10), day(2025, 3, 20),
                  Endpoint::to, day(2025, 3, 5), day(2025, 3, 10), day(2025, 3, 5)},
        RangeCase{"an empty start is never filled in", Normalization::clampOpposite, std::nullopt, day(2025, 3, 20),
                  Endpoint::to, day(2025, 3, 5), std::nullopt, day(2025, 3, 5)},
        RangeCase{"an empty end is never filled in", Normalization::clampOpposite, day(2025, 3, 10), std::nullopt,
                  Endpoint::from, day(2025, 4, 1), day(2025, 4, 1), std::nullopt},
        RangeCase{"across the autumn change", Normalization::clampOpposite, day(2026, 10, 26), day(2026, 10, 30),
                  Endpoint::to, berlinTime(2026, 10, 25, 2, 30), day(2026, 10, 25), day(2026, 10, 25)}));

TEST(DateRange, ClickingTheOpenBoxClosesAndTheOtherSwitches)
{
    EXPECT_EQ(MonoDateRange::afterClick(std::nullopt, Endpoint::from), Endpoint::from);
    EXPECT_EQ(MonoDateRange::afterClick(Endpoint::from, Endpoint::from), std::nullopt);
    EXPECT_EQ(MonoDateRange::afterClick(Endpoint::from, Endpoint::to), Endpoint::to);
}

} // namespace
