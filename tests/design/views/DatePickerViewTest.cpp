#include "DesignViewTest.h"

#include "FakeClock.h"

#include "design/views/MonoDateField.h"
#include "design/views/MonoDatePicker.h"
#include "design/views/MonoDatePopover.h"
#include "design/views/MonoDateRangeField.h"
#include "design/views/MonoDateTrigger.h"
#include "design/views/SecondaryButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

QDateTime day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).startOfDay(berlin()).toUTC();
}

DayCalendar sundayFirst()
{
    return DayCalendar(berlin(), 1, QLocale(QLocale::English, QLocale::UnitedStates));
}

class DatePickerView : public DesignViewTest
{
protected:
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC));

    QAbstractButton *cellFor(MonoDatePicker &picker, const QString &accessibleName)
    {
        for (QAbstractButton *cell : picker.dayButtons()) {
            if (cell->accessibleName() == accessibleName)
                return cell;
        }
        return nullptr;
    }
};

TEST_F(DatePickerView, ClickOnALeadingDaySelectsItAndShowsItsMonth)
{
    auto selection = Binding<QDateTime>::holding(day(2025, 3, 10));
    int picks = 0;
    MonoDatePicker picker(selection, [&picks] { ++picks; }, nullptr, clock, sundayFirst);
    picker.show();
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("March 2025"));
    EXPECT_EQ(picker.dayButtons().size(), 42);

    QAbstractButton *leading = cellFor(picker, QStringLiteral("Friday, February 28, 2025"));
    ASSERT_NE(leading, nullptr);
    QTest::mouseClick(leading, Qt::LeftButton);
    EXPECT_EQ(selection.get(), day(2025, 2, 28));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("February 2025"));

    QAbstractButton *inMonth = cellFor(picker, QStringLiteral("Monday, February 10, 2025"));
    ASSERT_NE(inMonth, nullptr);
    QTest::mouseClick(inMonth, Qt::LeftButton);
    EXPECT_EQ(selection.get(), day(2025, 2, 10));
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("February 2025"));
    EXPECT_EQ(picks, 2);
}

TEST_F(DatePickerView, ArrowsAndTheDotPageWithoutWriting)
{
    auto selection = Binding<QDateTime>::holding(day(2025, 3, 10));
    MonoDatePicker picker(selection, {}, nullptr, clock, sundayFirst);
    EXPECT_EQ(picker.todayButton()->toolTip(), QStringLiteral("Back to today"));
    EXPECT_EQ(picker.previousButton()->toolTip(), QStringLiteral("Previous month"));
    EXPECT_EQ(picker.nextButton()->toolTip(), QStringLiteral("Next month"));
    QTest::mouseClick(picker.nextButton(), Qt::LeftButton);
    QTest::mouseClick(picker.nextButton(), Qt::LeftButton);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("May 2025"));
    EXPECT_FALSE(picker.model().showsToday());
    QTest::mouseClick(picker.todayButton(), Qt::LeftButton);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("March 2025"));
    EXPECT_TRUE(picker.model().showsToday());
    EXPECT_EQ(selection.get(), day(2025, 3, 10));
}

TEST_F(DatePickerView, SelectedTodayCellReadsBothWords)
{
    auto selection = Binding<QDateTime>::holding(day(2025, 3, 14));
    MonoDatePicker picker(selection, {}, nullptr, clock, sundayFirst);
    QAbstractButton *today = cellFor(picker, QStringLiteral("Friday, March 14, 2025"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->accessibleDescription(), QStringLiteral("Today, Selected"));
    EXPECT_TRUE(today->isChecked());
}

TEST_F(DatePickerView, LargerTextGrowsTheTextButNotTheGrid)
{
    setTextSize(1.4);
    auto selection = Binding<QDateTime>::holding(day(2025, 3, 10));
    MonoDatePicker picker(selection, {}, nullptr, clock, sundayFirst);
    picker.show();
    EXPECT_EQ(picker.weekdayLabels().first()->font().pixelSize(), 14);
    EXPECT_EQ(picker.titleLabel()->font().pixelSize(), 17);
    EXPECT_EQ(picker.weekdayLabels().first()->text(), QStringLiteral("S"));
    EXPECT_EQ(picker.width(), 210);
    for (QAbstractButton *cell : picker.dayButtons())
        EXPECT_EQ(cell->size(), QSize(26, 26));
}

TEST_F(DatePickerView, FollowsTheCallersChange)
{
    auto selection = Binding<QDateTime>::holding(day(2025, 3, 10));
    MonoDatePicker picker(selection, {}, nullptr, clock, sundayFirst);
    selection.set(day(2026, 10, 25));
    picker.selectionDidChange();
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("October 2026"));
}

TEST_F(DatePickerView, PopoverOffersItsButtonsOnlyWhenComplete)
{
    const struct
    {
        const char *name;
        std::optional<QDateTime> date;
        bool clearable;
        std::optional<QString> extraTitle;
        bool extraAction;
        bool expectsClear;
        bool expectsExtra;
    } cases[] = {
        {"clearable without a date", std::nullopt, true, std::nullopt, false, false, false},
        {"clearable with a date", day(2025, 3, 3), true, std::nullopt, false, true, false},
        {"title without action", day(2025, 3, 3), false, QStringLiteral("Tomorrow"), false, false, false},
        {"action without title", day(2025, 3, 3), false, std::nullopt, true, false, false},
        {"both", day(2025, 3, 3), false, QStringLiteral("Tomorrow"), true, false, true},
    };
    for (const auto &c : cases) {
        MonoDatePopover::Options options;
        options.clearable = c.clearable;
        options.extraOptionTitle = c.extraTitle;
        if (c.extraAction)
            options.onExtraOption = [] {};
        MonoDatePopover popover(QStringLiteral("Due"), c.date, [](std::optional<QDateTime>) {}, options, nullptr,
                                clock);
        EXPECT_EQ(popover.clearButton() != nullptr, c.expectsClear) << c.name;
        EXPECT_EQ(popover.extraButton() != nullptr, c.expectsExtra) << c.name;
        // Without a date the grid opens on today.
        EXPECT_EQ(popover.draft(), c.date.value_or(day(2025, 3, 14))) << c.name;
    }
}

TEST_F(DatePickerView, PopoverReportsPicksAndClearingBeforeClosing)
{
    QStringList events;
    MonoDatePopover::Options options;
    options.clearable = true;
    options.dismiss = [&events] { events.append(QStringLiteral("dismiss")); };
    MonoDatePopover popover(
        QStringLiteral("Due"), day(2025, 3, 3),
        [&events](std::optional<QDateTime> date) {
            events.append(date ? date->toTimeZone(berlin()).date().toString(Qt::ISODate) : QStringLiteral("none"));
        },
        options, nullptr, clock);
    QTest::mouseClick(popover.clearButton(), Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{QStringLiteral("none"), QStringLiteral("dismiss")}));

    events.clear();
    const QList<QAbstractButton *> cells = popover.picker()->dayButtons();
    const auto twentieth = std::find_if(cells.begin(), cells.end(), [](QAbstractButton *cell) {
        return cell->accessibleName() == QStringLiteral("Thursday, March 20, 2025");
    });
    ASSERT_NE(twentieth, cells.end());
    QTest::mouseClick(*twentieth, Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{QStringLiteral("2025-03-20"), QStringLiteral("dismiss")}));
    EXPECT_EQ(popover.draft(), day(2025, 3, 20));
}

// The date fields.

TEST_F(DatePickerView, FieldWithASwitchedDate)
{
    auto date = Binding<QDateTime>::holding(day(2025, 3, 3));
    auto isOn = Binding<bool>::holding(false);
    MonoDateField field(QStringLiteral("From"), QStringLiteral("Any date"), MonoDateField::Density::regular,
                        MonoDateStorage::enabled(date, isOn), nullptr, clock);
    field.show();
    EXPECT_EQ(field.trigger()->displayText(), QStringLiteral("Any date"));
    EXPECT_EQ(field.trigger()->titleLabel()->text(), QStringLiteral("FROM"));

    QTest::mouseClick(field.trigger()->box(), Qt::LeftButton);
    ASSERT_TRUE(field.isPresented());
    EXPECT_TRUE(field.trigger()->isActive());
    EXPECT_EQ(field.trigger()->accessibilityHint(), QStringLiteral("The calendar is editing this date"));
    EXPECT_EQ(field.clearButton(), nullptr); // switched off: nothing to clear
    QAbstractButton *cell = nullptr;
    for (QAbstractButton *candidate : field.picker()->dayButtons()) {
        if (candidate->accessibleName() == QStringLiteral("Monday, March 17, 2025"))
            cell = candidate;
    }
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_TRUE(isOn.get());
    EXPECT_EQ(date.get(), day(2025, 3, 17));
    EXPECT_FALSE(field.isPresented());
    EXPECT_EQ(field.trigger()->displayText(), QStringLiteral("Mar 17, 2025"));
    EXPECT_EQ(field.trigger()->accessibilityHint(), QStringLiteral("Show this date in the calendar"));

    // Reopen and clear: the switch goes off, the date stays for the next time.
    field.setPresented(true);
    ASSERT_NE(field.clearButton(), nullptr);
    EXPECT_EQ(field.clearButton()->accessibleName(), QStringLiteral("Clear From"));
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_FALSE(isOn.get());
    EXPECT_FALSE(field.isPresented());
    EXPECT_EQ(field.trigger()->displayText(), QStringLiteral("Any date"));
    field.setPresented(true);
    EXPECT_EQ(field.picker()->model().selection(), day(2025, 3, 17));
    // A second click on the box closes without a change.
    field.trigger()->box()->click();
    EXPECT_FALSE(field.isPresented());
    EXPECT_FALSE(isOn.get());
}

TEST_F(DatePickerView, OptionalDateWithoutClearNeverOffersIt)
{
    auto date = Binding<std::optional<QDateTime>>::holding(day(2025, 3, 3));
    MonoDateField field(QStringLiteral("Due"), QStringLiteral("None"), MonoDateField::Density::regular,
                        MonoDateStorage::optional(date, false), nullptr, clock);
    field.setPresented(true);
    EXPECT_EQ(field.clearButton(), nullptr);
    field.setPresented(false);
}

TEST_F(DatePickerView, CompactFieldHasNoTitleAndTheNumericDate)
{
    auto date = Binding<QDateTime>::holding(day(2025, 3, 3));
    MonoDateField field(QStringLiteral("Start"), QStringLiteral("None"), MonoDateField::Density::compact,
                        MonoDateStorage::required(date), nullptr, clock);
    EXPECT_EQ(field.trigger()->titleLabel(), nullptr);
    EXPECT_EQ(field.trigger()->displayText(), QStringLiteral("3/3/2025"));
    EXPECT_EQ(field.trigger()->box()->accessibleName(), QStringLiteral("Start"));
    EXPECT_GE(field.trigger()->box()->sizeHint().height(), 24);
    EXPECT_EQ(field.trigger()->box()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(field.trigger()->accessibilityValue(), QStringLiteral("Monday, March 3, 2025"));
}

class DateRangeView : public DatePickerView
{
protected:
    Binding<QDateTime> fromDate = Binding<QDateTime>::holding(day(2025, 3, 10));
    Binding<bool> fromOn = Binding<bool>::holding(true);
    Binding<QDateTime> toDate = Binding<QDateTime>::holding(day(2025, 3, 20));
    Binding<bool> toOn = Binding<bool>::holding(true);

    std::unique_ptr<MonoDateRangeField> make()
    {
        return std::make_unique<MonoDateRangeField>(
            MonoDateStorage::enabled(fromDate, fromOn), MonoDateStorage::enabled(toDate, toOn),
            QStringLiteral("From"), QStringLiteral("Until"), QStringLiteral("Any date"),
            MonoDateRangeField::Layout::vertical, MonoDateRangeField::Normalization::clampOpposite, nullptr, clock);
    }
};

TEST_F(DateRangeView, BoxesOpenSwitchAndCloseTheCalendar)
{
    auto range = make();
    using Endpoint = MonoDateRangeField::Endpoint;
    EXPECT_EQ(range->accessibleName(), QStringLiteral("Date range"));
    EXPECT_EQ(range->picker(), nullptr);
    QTest::mouseClick(range->field(Endpoint::from)->box(), Qt::LeftButton);
    EXPECT_EQ(range->activeEndpoint(), Endpoint::from);
    ASSERT_NE(range->picker(), nullptr);
    EXPECT_EQ(range->picker()->accessibleName(), QStringLiteral("From date picker"));
    EXPECT_TRUE(range->field(Endpoint::from)->isActive());

    QTest::mouseClick(range->field(Endpoint::to)->box(), Qt::LeftButton);
    EXPECT_EQ(range->activeEndpoint(), Endpoint::to);
    EXPECT_FALSE(range->field(Endpoint::from)->isActive());
    EXPECT_EQ(range->picker()->model().selection(), day(2025, 3, 20));
    QTest::mouseClick(range->field(Endpoint::to)->box(), Qt::LeftButton);
    EXPECT_EQ(range->activeEndpoint(), std::nullopt);
}

TEST_F(DateRangeView, PickingAnEndBeforeTheStartMovesTheStart)
{
    auto range = make();
    using Endpoint = MonoDateRangeField::Endpoint;
    range->setActiveEndpoint(Endpoint::to);
    QAbstractButton *fifth = nullptr;
    for (QAbstractButton *cell : range->picker()->dayButtons()) {
        if (cell->accessibleName() == QStringLiteral("Wednesday, March 5, 2025"))
            fifth = cell;
    }
    ASSERT_NE(fifth, nullptr);
    QTest::mouseClick(fifth, Qt::LeftButton);
    EXPECT_EQ(toDate.get(), day(2025, 3, 5));
    EXPECT_EQ(fromDate.get(), day(2025, 3, 5));
    EXPECT_EQ(range->activeEndpoint(), std::nullopt);
    EXPECT_EQ(range->field(Endpoint::from)->displayText(), QStringLiteral("Mar 5, 2025"));
}

TEST_F(DateRangeView, ClearRemovesOnlyTheActiveEnd)
{
    auto range = make();
    using Endpoint = MonoDateRangeField::Endpoint;
    range->setActiveEndpoint(Endpoint::to);
    ASSERT_NE(range->clearButton(), nullptr);
    EXPECT_EQ(range->clearButton()->text(), QStringLiteral("Clear Until"));
    QTest::mouseClick(range->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(toOn.get());
    EXPECT_TRUE(fromOn.get());
    EXPECT_EQ(range->activeEndpoint(), std::nullopt);
    EXPECT_EQ(range->field(Endpoint::to)->displayText(), QStringLiteral("Any date"));
}

} // namespace
