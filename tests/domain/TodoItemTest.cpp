#include "RawTextCases.h"

#include "domain/Localized.h"
#include "domain/TodoDependency.h"
#include "domain/TodoItem.h"

#include <gtest/gtest.h>

#include <functional>

// Times are in Europe/Berlin (set by the test main); 29 March 2026 is the
// spring-forward day.
namespace {

QDateTime todoItemLocal(int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::LocalTime).toUTC();
}

TodoItem datedTodo(DeadlineKind kind, const QDateTime &deadline, TodoStatus status = TodoStatus::open)
{
    TodoItem todo;
    todo.id = QStringLiteral("T1");
    todo.deadlineKind = kind;
    todo.deadlineDate = deadline;
    todo.status = status;
    return todo;
}

TEST(TodoEnumerations, RawTextsMatchExactly)
{
    expectRawTexts<TodoStatus>({{TodoStatus::open, "open"},
                                {TodoStatus::completed, "completed"},
                                {TodoStatus::dismissed, "dismissed"},
                                {TodoStatus::notTodo, "not_todo"},
                                {TodoStatus::backlog, "backlog"}},
                               {"Open", "not-todo", "notTodo", "", " open"});
    const std::vector<std::pair<TodoPriority, QString>> priorities = {
        {TodoPriority::high, "high"}, {TodoPriority::medium, "medium"}, {TodoPriority::low, "low"}};
    expectRawTexts<TodoPriority>(priorities, {"High", "urgent"});
    EXPECT_EQ(allTodoPriorities(), casesOf(priorities));
    expectRawTexts<DeadlineKind>({{DeadlineKind::explicit_, "explicit"},
                                  {DeadlineKind::implied, "implied"},
                                  {DeadlineKind::unclear, "unclear"},
                                  {DeadlineKind::none, "none"}},
                                 {"Explicit", "explicit_", "None"});
}

struct LabelCase
{
    const char *name;
    DeadlineKind kind;
    std::optional<QDateTime> date;
    QString text;
    std::optional<QString> expected;
};

class TodoDeadlineLabel : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(TodoDeadlineLabel, FollowsKindDateAndPhrase)
{
    const LabelCase &c = GetParam();
    TodoItem todo;
    todo.deadlineKind = c.kind;
    todo.deadlineDate = c.date;
    todo.deadlineText = c.text;
    EXPECT_EQ(todo.deadlineLabel(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TodoDeadlineLabel,
    ::testing::Values(
        LabelCase{"explicitDate", DeadlineKind::explicit_, todoItemLocal(3, 3, 15, 0), "", QString("Tue 3 Mar")},
        // The todoItemLocal day counts: 00:30 on 4 March is still 3 March in UTC.
        LabelCase{"localDay", DeadlineKind::explicit_, todoItemLocal(3, 4, 0, 30), "", QString("Wed 4 Mar")},
        LabelCase{"impliedDate", DeadlineKind::implied, todoItemLocal(3, 3, 15, 0), "by Tuesday", QString("~ Tue 3 Mar")},
        LabelCase{"unclearWithPhrase", DeadlineKind::unclear, std::nullopt, "as soon as possible",
                  QString("Possibly: as soon as possible")},
        LabelCase{"unclearWithoutPhrase", DeadlineKind::unclear, std::nullopt, "", QString("Deadline unclear")},
        // An unclear deadline shows no date even when one is set.
        LabelCase{"unclearIgnoresDate", DeadlineKind::unclear, todoItemLocal(3, 3, 15, 0), "", QString("Deadline unclear")},
        LabelCase{"explicitWithoutDate", DeadlineKind::explicit_, std::nullopt, "end of month",
                  QString("Possibly: end of month")},
        LabelCase{"impliedWithoutDate", DeadlineKind::implied, std::nullopt, "", QString("Deadline unclear")},
        LabelCase{"noneWithDate", DeadlineKind::none, todoItemLocal(3, 3, 15, 0), "friday", std::nullopt}),
    [](const ::testing::TestParamInfo<LabelCase> &info) { return std::string(info.param.name); });

TEST(TodoItem, LabelsIgnoreTheStatusAndShowTheReminderDay)
{
    TodoItem done = datedTodo(DeadlineKind::explicit_, todoItemLocal(3, 3, 15, 0), TodoStatus::completed);
    EXPECT_EQ(done.deadlineLabel(), QString("Tue 3 Mar"));

    EXPECT_EQ(done.reminderLabel(), std::nullopt);
    done.reminderAt = todoItemLocal(3, 10, 8, 0);
    EXPECT_EQ(done.reminderLabel(), QString("Tue 10 Mar"));
}

class TodoItemStrings : public ::testing::Test
{
protected:
    void TearDown() override { StringTable::install({}); }
};

TEST_F(TodoItemStrings, FixedTextsComeFromTheStringTable)
{
    StringTable::install({{"Possibly: %@", "Vielleicht: %@"},
                          {"Deadline unclear", "Frist unklar"},
                          {"Unknown Sender", "Unbekannt"}});
    TodoItem todo;
    todo.deadlineKind = DeadlineKind::unclear;
    todo.deadlineText = QStringLiteral("bald");
    EXPECT_EQ(todo.deadlineLabel(), QString("Vielleicht: bald"));
    todo.deadlineText.clear();
    EXPECT_EQ(todo.deadlineLabel(), QString("Frist unklar"));
    EXPECT_EQ(todo.emailFromDisplay(), QString("Unbekannt"));
}

TEST(TodoItem, SenderFallsBackFromNameToAddressToUnknown)
{
    TodoItem todo;
    EXPECT_EQ(todo.emailFromDisplay(), QString("Unknown Sender"));
    todo.emailFromEmail = QStringLiteral("ana@lab.example");
    EXPECT_EQ(todo.emailFromDisplay(), QString("ana@lab.example"));
    todo.emailFromName = QStringLiteral("Ana Ruiz");
    EXPECT_EQ(todo.emailFromDisplay(), QString("Ana Ruiz"));
}

struct DueCase
{
    const char *name;
    DeadlineKind kind;
    TodoStatus status;
    QDateTime deadline;
    QDateTime now;
    std::optional<qint64> days;
    bool overdue;
};

class TodoDue : public ::testing::TestWithParam<DueCase>
{
};

TEST_P(TodoDue, CountsLocalCalendarDays)
{
    const DueCase &c = GetParam();
    const TodoItem todo = datedTodo(c.kind, c.deadline, c.status);
    EXPECT_EQ(todo.daysUntilDue(c.now), c.days);
    EXPECT_EQ(todo.isOverdue(c.now), c.overdue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TodoDue,
    ::testing::Values(
        DueCase{"tomorrowJustAfterMidnight", DeadlineKind::explicit_, TodoStatus::open, todoItemLocal(3, 4, 0, 30),
                todoItemLocal(3, 3, 23, 50), 1, false},
        DueCase{"earlierToday", DeadlineKind::explicit_, TodoStatus::open, todoItemLocal(3, 3, 8, 0), todoItemLocal(3, 3, 17, 0), 0,
                false},
        DueCase{"yesterdayLateFromMidnight", DeadlineKind::implied, TodoStatus::open, todoItemLocal(3, 2, 23, 59),
                todoItemLocal(3, 3, 0, 0), -1, true},
        DueCase{"yesterdayLateBeforeMidnight", DeadlineKind::implied, TodoStatus::open, todoItemLocal(3, 2, 23, 59),
                todoItemLocal(3, 2, 23, 59, 30), 0, false},
        // The day before the spring-forward day ends at 23:00 UTC, not 22:00.
        DueCase{"acrossSpringForward", DeadlineKind::explicit_, TodoStatus::open, todoItemLocal(3, 28, 23, 59),
                todoItemLocal(3, 29, 0, 0), -1, true},
        DueCase{"aWeekAheadAcrossTheChange", DeadlineKind::explicit_, TodoStatus::open, todoItemLocal(4, 2, 9, 0),
                todoItemLocal(3, 26, 18, 0), 7, false},
        DueCase{"completed", DeadlineKind::explicit_, TodoStatus::completed, todoItemLocal(3, 1, 9, 0), todoItemLocal(3, 3, 9, 0),
                std::nullopt, false},
        DueCase{"backlog", DeadlineKind::explicit_, TodoStatus::backlog, todoItemLocal(3, 1, 9, 0), todoItemLocal(3, 3, 9, 0),
                std::nullopt, false},
        DueCase{"dismissed", DeadlineKind::explicit_, TodoStatus::dismissed, todoItemLocal(3, 1, 9, 0), todoItemLocal(3, 3, 9, 0),
                std::nullopt, false},
        DueCase{"unclearKind", DeadlineKind::unclear, TodoStatus::open, todoItemLocal(3, 1, 9, 0), todoItemLocal(3, 3, 9, 0),
                std::nullopt, false},
        DueCase{"noneKind", DeadlineKind::none, TodoStatus::open, todoItemLocal(3, 1, 9, 0), todoItemLocal(3, 3, 9, 0), std::nullopt,
                false}),
    [](const ::testing::TestParamInfo<DueCase> &info) { return std::string(info.param.name); });

TEST(TodoItem, UnconfirmedSuggestionsAreUnsureOpenTasksTheUserDidNotTouch)
{
    TodoItem todo;
    todo.detection = TodoDetection::todo;
    todo.confidence = 0.6;
    EXPECT_FALSE(todo.isUnconfirmedSuggestion());
    todo.confidence = 0.59;
    EXPECT_TRUE(todo.isUnconfirmedSuggestion());
    todo.confidence = 0.9;
    todo.detection = TodoDetection::possible;
    EXPECT_TRUE(todo.isUnconfirmedSuggestion());
    todo.userModified = true;
    EXPECT_FALSE(todo.isUnconfirmedSuggestion());
    todo.userModified = false;
    todo.status = TodoStatus::completed;
    EXPECT_FALSE(todo.isUnconfirmedSuggestion());
}

TodoItem fullTodo()
{
    TodoItem todo;
    todo.id = QStringLiteral("5E0C7A51-0B1D-4C55-9E3B-0A3A1F0E9D11");
    todo.emailId = QStringLiteral("AAMk-1");
    todo.summary = QStringLiteral("Send the sample list");
    todo.assignee = QStringLiteral("owner");
    todo.isExplicit = true;
    todo.confidence = 0.8;
    todo.detection = TodoDetection::todo;
    todo.deadlineKind = DeadlineKind::explicit_;
    todo.deadlineDate = todoItemLocal(3, 3, 12, 0);
    todo.deadlineText = QStringLiteral("by Tuesday");
    todo.priority = TodoPriority::high;
    todo.priorityScore = 0.7;
    todo.modelJSON = QStringLiteral("{}");
    todo.createdAt = todoItemLocal(3, 1, 9, 0);
    todo.columnId = QStringLiteral("col-1");
    todo.boardPosition = 2;
    todo.eventId = QStringLiteral("ev-1");
    todo.eventTitle = QStringLiteral("Lab meeting");
    todo.eventStart = todoItemLocal(3, 3, 10, 0);
    todo.eventEnd = todoItemLocal(3, 3, 11, 0);
    todo.eventIsAllDay = false;
    todo.personId = QStringLiteral("p-1");
    todo.noteId = QStringLiteral("n-1");
    todo.reminderAt = todoItemLocal(3, 2, 8, 0);
    todo.projectLink = TodoProjectLink{TodoProjectLink::Kind::privateGrant, "G-12", "", ""};
    todo.emailSubject = QStringLiteral("Samples");
    todo.emailFromName = QStringLiteral("Ana");
    todo.emailFromEmail = QStringLiteral("ana@lab.example");
    todo.emailDate = todoItemLocal(2, 28, 16, 0);
    todo.emailTags = {QStringLiteral("lab"), QStringLiteral("urgent")};
    return todo;
}

TEST(TodoItem, EveryFieldTakesPartInEqualityAndHashing)
{
    const TodoItem base = fullTodo();
    EXPECT_EQ(base, fullTodo());
    EXPECT_EQ(qHash(base, 7), qHash(fullTodo(), 7));

    const std::vector<std::pair<const char *, std::function<void(TodoItem &)>>> changes = {
        {"id", [](TodoItem &t) { t.id += 'x'; }},
        {"emailId", [](TodoItem &t) { t.emailId.clear(); }},
        {"summary", [](TodoItem &t) { t.summary += 'x'; }},
        {"assignee", [](TodoItem &t) { t.assignee = QStringLiteral("unclear"); }},
        {"isExplicit", [](TodoItem &t) { t.isExplicit = false; }},
        {"confidence", [](TodoItem &t) { t.confidence = 0.81; }},
        {"detection", [](TodoItem &t) { t.detection = TodoDetection::possible; }},
        {"deadlineKind", [](TodoItem &t) { t.deadlineKind = DeadlineKind::implied; }},
        {"deadlineDate", [](TodoItem &t) { t.deadlineDate.reset(); }},
        {"deadlineText", [](TodoItem &t) { t.deadlineText.clear(); }},
        {"status", [](TodoItem &t) { t.status = TodoStatus::backlog; }},
        {"priority", [](TodoItem &t) { t.priority = TodoPriority::low; }},
        {"priorityScore", [](TodoItem &t) { t.priorityScore = 0.2; }},
        {"priorityUserSet", [](TodoItem &t) { t.priorityUserSet = true; }},
        {"userModified", [](TodoItem &t) { t.userModified = true; }},
        {"modelJSON", [](TodoItem &t) { t.modelJSON.clear(); }},
        {"createdAt", [](TodoItem &t) { t.createdAt = t.createdAt->addSecs(1); }},
        {"completedAt", [](TodoItem &t) { t.completedAt = todoItemLocal(3, 4, 9, 0); }},
        {"columnId", [](TodoItem &t) { t.columnId.reset(); }},
        {"boardPosition", [](TodoItem &t) { t.boardPosition = 3; }},
        {"eventId", [](TodoItem &t) { t.eventId.reset(); }},
        {"eventTitle", [](TodoItem &t) { t.eventTitle = QString(); }},
        {"eventStart", [](TodoItem &t) { t.eventStart.reset(); }},
        {"eventEnd", [](TodoItem &t) { t.eventEnd.reset(); }},
        {"eventIsAllDay", [](TodoItem &t) { t.eventIsAllDay.reset(); }},
        {"personId", [](TodoItem &t) { t.personId.reset(); }},
        {"noteId", [](TodoItem &t) { t.noteId.reset(); }},
        {"reminderAt", [](TodoItem &t) { t.reminderAt.reset(); }},
        {"projectLink", [](TodoItem &t) { t.projectLink->id = QStringLiteral("g-12"); }},
        {"emailSubject", [](TodoItem &t) { t.emailSubject.clear(); }},
        {"emailFromName", [](TodoItem &t) { t.emailFromName.clear(); }},
        {"emailFromEmail", [](TodoItem &t) { t.emailFromEmail.clear(); }},
        {"emailDate", [](TodoItem &t) { t.emailDate.reset(); }},
        {"emailTagsOrder", [](TodoItem &t) { std::swap(t.emailTags[0], t.emailTags[1]); }},
    };
    for (const auto &[field, change] : changes) {
        TodoItem changed = base;
        change(changed);
        EXPECT_NE(changed, base) << field;
        EXPECT_NE(qHash(changed, 7), qHash(base, 7)) << field;
    }
}

TEST(TodoDependency, ComparesAndHashesBothEnds)
{
    const TodoDependency edge{QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(edge, (TodoDependency{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_NE(edge, (TodoDependency{QStringLiteral("B"), QStringLiteral("A")}));
    QSet<TodoDependency> edges{edge, TodoDependency{QStringLiteral("A"), QStringLiteral("B")}};
    EXPECT_EQ(edges.size(), 1);
}

} // namespace
