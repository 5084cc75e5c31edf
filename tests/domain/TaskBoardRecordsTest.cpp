#include "LocalTime.h"
#include "RawTextCases.h"

#include "domain/Localized.h"
#include "domain/TaskPlanningWindow.h"
#include "domain/TodoColumn.h"
#include "domain/TodoComment.h"
#include "domain/TodoFeedbackEvent.h"
#include "domain/TodoListScope.h"

#include <gtest/gtest.h>

namespace {

TEST(TodoFeedbackEvent, StoredTextsMatchExactlyInDeclaredOrder)
{
    const std::vector<std::pair<TodoFeedbackEvent, QString>> table = {
        {TodoFeedbackEvent::notTodo, "not_todo"},
        {TodoFeedbackEvent::confirmed, "confirmed"},
        {TodoFeedbackEvent::completed, "completed"},
        {TodoFeedbackEvent::dismissed, "dismissed"},
        {TodoFeedbackEvent::movedToBacklog, "moved_to_backlog"},
        {TodoFeedbackEvent::restored, "restored"},
        {TodoFeedbackEvent::priorityRaised, "priority_raised"},
        {TodoFeedbackEvent::priorityLowered, "priority_lowered"},
        {TodoFeedbackEvent::deadlineChanged, "deadline_changed"},
        {TodoFeedbackEvent::commentAdded, "comment_added"},
        {TodoFeedbackEvent::summaryEdited, "summary_edited"},
        {TodoFeedbackEvent::triageTodo, "triage_todo"},
        {TodoFeedbackEvent::triageHidden, "triage_hidden"},
        {TodoFeedbackEvent::triageLater, "triage_later"},
        {TodoFeedbackEvent::triageSpam, "triage_spam"},
        {TodoFeedbackEvent::triageSkipped, "triage_skipped"},
    };
    expectRawTexts(table, {"Completed", "movedToBacklog", "triage-spam"});
    EXPECT_EQ(allTodoFeedbackEvents(), casesOf(table));
}

TEST(TodoListScope, NamesConvertBackButPickerLabelsDoNot)
{
    const std::vector<std::pair<TodoListScope, QString>> table = {
        {TodoListScope::active, "Active"},
        {TodoListScope::backlog, "Set Aside"},
        {TodoListScope::completed, "Completed"},
        {TodoListScope::dismissed, "Dismissed"},
        {TodoListScope::all, "All"},
    };
    expectRawTexts(table, {QString::fromUtf8("Set Aside · no training"), "backlog", "active"});
    EXPECT_EQ(allTodoListScopes(), casesOf(table));

    EXPECT_EQ(pickerLabel(TodoListScope::backlog), QString::fromUtf8("Set Aside · no training"));
    for (const TodoListScope scope : {TodoListScope::active, TodoListScope::completed, TodoListScope::dismissed,
                                      TodoListScope::all})
        EXPECT_EQ(pickerLabel(scope), toRaw(scope));
}

TEST(TodoListScope, PickerLabelsAreTranslatedButStoredNamesAreNot)
{
    StringTable::install({{QString::fromUtf8("Set Aside · no training"), "Zurückgestellt"}, {"All", "Alle"}});
    EXPECT_EQ(pickerLabel(TodoListScope::backlog), QString("Zurückgestellt"));
    EXPECT_EQ(pickerLabel(TodoListScope::all), QString("Alle"));
    EXPECT_EQ(toRaw(TodoListScope::all), QString("All"));
    StringTable::install({});
}

TEST(TaskPlanningWindow, TextsAreLabelsInDeclaredOrder)
{
    const std::vector<std::pair<TaskPlanningWindow, QString>> table = {
        {TaskPlanningWindow::week, "Last week"},
        {TaskPlanningWindow::twoWeeks, "Last 2 weeks"},
        {TaskPlanningWindow::month, "Last month"},
        {TaskPlanningWindow::aiWindow, "All AI mail"},
    };
    expectRawTexts(table, {"last week", "week"});
    EXPECT_EQ(allTaskPlanningWindows(), casesOf(table));
    EXPECT_EQ(label(TaskPlanningWindow::twoWeeks), QString("Last 2 weeks"));
}

struct CutoffCase
{
    const char *name;
    TaskPlanningWindow window;
    QDateTime now;
    std::optional<QDateTime> expected;
};

class TaskPlanningCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P(TaskPlanningCutoff, GoesBackInCalendarUnits)
{
    const CutoffCase &c = GetParam();
    EXPECT_EQ(cutoff(c.window, c.now), c.expected);
}

// Berlin moves its clocks on 29 March and 25 October 2026.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskPlanningCutoff,
    ::testing::Values(
        CutoffCase{"weekInWinter", TaskPlanningWindow::week, local(2026, 2, 20, 9, 30), local(2026, 2, 13, 9, 30)},
        // Same wall-clock time one calendar week back: 6 days and 23 hours.
        CutoffCase{"weekAcrossSpringForward", TaskPlanningWindow::week, local(2026, 4, 2, 9, 30),
                   local(2026, 3, 26, 9, 30)},
        // Here the week is 7 days and 1 hour.
        CutoffCase{"weekAcrossFallBack", TaskPlanningWindow::week, local(2026, 10, 29, 9, 30),
                   local(2026, 10, 22, 9, 30)},
        CutoffCase{"twoWeeks", TaskPlanningWindow::twoWeeks, local(2026, 4, 5, 20, 0), local(2026, 3, 22, 20, 0)},
        CutoffCase{"monthClampsToFebruary", TaskPlanningWindow::month, local(2026, 3, 31, 14, 0),
                   local(2026, 2, 28, 14, 0)},
        CutoffCase{"monthInLeapYear", TaskPlanningWindow::month, local(2028, 3, 31, 14, 0),
                   local(2028, 2, 29, 14, 0)},
        CutoffCase{"aiWindowHasNone", TaskPlanningWindow::aiWindow, local(2026, 3, 31, 14, 0), std::nullopt}),
    [](const ::testing::TestParamInfo<CutoffCase> &info) { return std::string(info.param.name); });

TEST(TaskPlanningCutoff, AWeekAcrossADaylightSavingChangeIsNotAFixedNumberOfSeconds)
{
    const QDateTime now = local(2026, 4, 2, 9, 30);
    EXPECT_EQ(cutoff(TaskPlanningWindow::week, now)->secsTo(now), 604800 - 3600);
    const QDateTime autumn = local(2026, 10, 29, 9, 30);
    EXPECT_EQ(cutoff(TaskPlanningWindow::week, autumn)->secsTo(autumn), 604800 + 3600);
}

TEST(TaskBoardRecords, ColumnsAndCommentsCompareEveryField)
{
    const TodoColumn column{QStringLiteral("c1"), QStringLiteral("Waiting"), 1};
    EXPECT_EQ(column, (TodoColumn{QStringLiteral("c1"), QStringLiteral("Waiting"), 1}));
    EXPECT_NE(column, (TodoColumn{QStringLiteral("c1"), QStringLiteral("Waiting"), 2}));
    EXPECT_NE(column, (TodoColumn{QStringLiteral("c1"), QStringLiteral("waiting"), 1}));

    const TodoComment comment{4, QStringLiteral("m1"), QStringLiteral("t1"), QStringLiteral("Asked Ana"),
                              local(2026, 3, 3, 9, 0)};
    TodoComment onMessage = comment;
    onMessage.todoId.reset();
    EXPECT_NE(comment, onMessage);
    EXPECT_EQ(QSet<TodoComment>({comment, onMessage, comment}).size(), 2);
}

} // namespace
