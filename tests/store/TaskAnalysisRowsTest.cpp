#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

EmailStore::NewTodo proposal(const QString &summary, const QString &modelJSON = QString())
{
    EmailStore::NewTodo finding;
    finding.summary = summary;
    finding.confidence = 0.8;
    finding.priorityScore = 0.5;
    finding.modelJSON = modelJSON;
    return finding;
}

class TaskAnalysisRowsTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        addEmail("m1");
    }

    void replace(const QList<EmailStore::NewTodo> &findings, bool preservingDecisions = false,
                 const QString &emailId = QStringLiteral("m1"))
    {
        EmailStoreTestAccess::inTransaction(*store, [&] {
            store->replaceAITodoRows(emailId, findings, preservingDecisions);
        });
    }

    // "summary:status" of the mail's tasks, by summary.
    std::string tasks()
    {
        return rows("SELECT summary || ':' || status FROM todos WHERE email_id = 'm1' ORDER BY summary");
    }
};

TEST_F(TaskAnalysisRowsTest, ProposalsReplaceUntouchedSuggestionsWithFreshRows)
{
    replace({proposal("Send the report"), proposal("Book a room")});
    EXPECT_EQ(tasks(), "Book a room:open / Send the report:open");
    const std::string firstIds = rows("SELECT id FROM todos ORDER BY summary");
    EXPECT_EQ(rows("SELECT length(id), id = upper(id), user_modified, priority_user_set, "
                   "created_at = priority_scored_at FROM todos LIMIT 1"),
              "36|1|0|0|1");

    replace({proposal("Send the report"), proposal("Book a room")});
    EXPECT_EQ(count("todos"), 2);
    EXPECT_NE(rows("SELECT id FROM todos ORDER BY summary"), firstIds);
    EXPECT_EQ(count("todo_analysis_sources", "email_id = 'm1'"), 1);
}

TEST_F(TaskAnalysisRowsTest, TasksTheUserTouchedSurviveAndAreNotProposedAgain)
{
    struct Touch
    {
        const char *id;
        const char *sql;
    };
    const Touch touches[] = {
        {"edited", "UPDATE todos SET user_modified = 1 WHERE id = 'edited'"},
        {"completed", "UPDATE todos SET status = 'completed' WHERE id = 'completed'"},
        {"commented", "INSERT INTO comments (email_id, todo_id, text) VALUES ('m1', 'commented', 'note')"},
        {"withNote", "UPDATE todos SET note_id = 'n1' WHERE id = 'withNote'"},
        {"attached", "INSERT INTO attachments (id, todo_id, kind, filename) VALUES ('a', 'attached', 'link', 'f')"},
        {"blocking", "INSERT INTO todo_dependencies VALUES ('blocking', 'other')"},
        {"reminded", "UPDATE todos SET reminder_at = 1 WHERE id = 'reminded'"},
    };
    for (const Touch &touch : touches) {
        addTodo(touch.id, "m1", QStringLiteral("summary = 'Task %1'").arg(touch.id));
        exec(touch.sql);
    }
    addTodo("untouched", "m1", "summary = 'Old idea'");
    addTodo("blankNote", "m1", "summary = 'Blank note', note_id = '   '");

    QList<EmailStore::NewTodo> findings;
    for (const Touch &touch : touches)
        findings << proposal(QStringLiteral("task %1!").arg(touch.id));
    findings << proposal("A new idea");
    replace(findings);

    for (const Touch &touch : touches)
        EXPECT_EQ(count("todos", QStringLiteral("id = '%1'").arg(touch.id)), 1) << touch.id;
    EXPECT_EQ(count("todos", "id IN ('untouched', 'blankNote')"), 0);
    EXPECT_EQ(count("todos"), qint64(std::size(touches)) + 1);
    EXPECT_EQ(count("todos", "summary = 'A new idea'"), 1);
}

TEST_F(TaskAnalysisRowsTest, ProposalsRepeatingKeptTasksOrEachOtherAreDropped)
{
    addTodo("kept", "m1", R"(summary = 'Changed by me', user_modified = 1, model_json = '{"summary":"Order the reagents"}')");
    addTodo("reply", "m1", "summary = 'Respond to Anna', user_modified = 1");
    replace({proposal("order the Reagents."), proposal("Fix the pump"), proposal("fix -- THE pump"),
             proposal("Reply to the reminder"), proposal("Reply to the reminder about fees")});
    EXPECT_EQ(tasks(), "Changed by me:open / Fix the pump:open / Reply to the reminder about fees:open / "
                       "Respond to Anna:open");
}

TEST_F(TaskAnalysisRowsTest, TriageMarksDecideWhatTheAnalysisMayChange)
{
    struct Case
    {
        const char *name;
        const char *mail;     // assignments on m1
        bool withTask;        // an untouched suggestion exists
        const char *expected; // tasks() afterwards
    };
    const Case cases[] = {
        {"ParkedWithoutTasks", "triage_status = 'skipped'", false, "New:backlog"},
        {"ParkedWithTasks", "triage_status = 'skipped'", true, "Old:open"},
        {"SnoozedWithoutTasks", "triage_status = 'later'", false, ""},
        {"SnoozedWithTasks", "triage_status = 'later'", true, "Old:open"},
        {"SuppressedNoAction", "action_label = 'no_action'", true, ""},
        {"SuppressedSpam", "spam_label = 'spam'", true, ""},
        {"SuppressedHidden", "triage_status = 'hidden'", false, ""},
    };
    for (const Case &c : cases) {
        exec("DELETE FROM todos; DELETE FROM todo_analysis_sources");
        exec(QStringLiteral("UPDATE emails SET triage_status = NULL, action_label = NULL, spam_label = NULL, %1 "
                            "WHERE item_id = 'm1'")
                 .arg(c.mail));
        if (c.withTask)
            addTodo("old", "m1", "summary = 'Old'");
        replace({proposal("New")});
        EXPECT_EQ(tasks(), c.expected) << c.name;
        EXPECT_EQ(count("todo_analysis_sources", "email_id = 'm1'"), 1) << c.name;
    }
}

TEST_F(TaskAnalysisRowsTest, PreservedDecisionsStopTheReplacement)
{
    addTodo("old", "m1", "summary = 'Old'");
    addTodo("done", "m1", "summary = 'Done', status = 'completed'");
    replace({proposal("New")}, true);
    EXPECT_EQ(tasks(), "Done:completed / Old:open");
    replace({proposal("New")}, false);
    EXPECT_EQ(tasks(), "Done:completed / New:open");
}

TEST_F(TaskAnalysisRowsTest, BlankSummaryFailsBeforeAnyRowIsTouched)
{
    addTodo("old", "m1", "summary = 'Old'");
    QList<EmailStore::NewTodo> findings;
    for (int i = 0; i < 9; ++i)
        findings << proposal(QStringLiteral("Task %1").arg(i));
    findings.insert(5, proposal(" \n\t "));
    EXPECT_EQ(storeErrorOf([&] { store->replaceAITodoRows(QStringLiteral("m1"), findings, false); }),
              "AI returned an empty task summary");
    EXPECT_EQ(tasks(), "Old:open");
    EXPECT_EQ(count("todo_analysis_sources"), 0);
}

} // namespace
