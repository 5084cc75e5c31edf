#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

using NewTodo = EmailStore::NewTodo;
using NewTagSuggestion = EmailStore::NewTagSuggestion;

class AIAnalysisCommitTest : public TaskStoreTest
{
protected:
    // A message waiting for analysis, change key "k", body "b".
    void addWaiting(const QString &id, const QString &assignments = QString())
    {
        QString set = QStringLiteral("change_key = 'k', body = 'b', ai_status = 'pending'");
        if (!assignments.isEmpty())
            set += QStringLiteral(", ") + assignments;
        addEmail(id, QStringLiteral("ann@example.org"), set);
    }
    static NewTodo finding(const QString &summary, const std::optional<QDateTime> &deadline = std::nullopt,
                           double confidence = 0.9, const QString &deadlineText = QString())
    {
        NewTodo todo;
        todo.summary = summary;
        todo.confidence = confidence;
        if (deadline) {
            todo.deadlineKind = DeadlineKind::explicit_;
            todo.deadlineDate = deadline;
            todo.deadlineText = deadlineText;
        }
        todo.priorityScore = 0.55;
        return todo;
    }
    static NewTagSuggestion suggestion(const QString &tag, double confidence = 0.9)
    {
        return {tag, confidence, QStringLiteral("strong"), QStringLiteral("because")};
    }
    bool commit(const QString &id, const QList<NewTodo> &findings, const QList<NewTagSuggestion> &tags = {},
                const std::optional<QString> &changeKey = QStringLiteral("k"),
                const std::optional<QString> &body = QStringLiteral("b"))
    {
        return store->commitAIAnalysis(id, TodoDetection::todo, changeKey, body, tags, findings);
    }
    // "anchor:summary:status" per task, by summary.
    std::string tasks()
    {
        return rows(QStringLiteral("SELECT email_id || ':' || summary || ':' || status FROM todos ORDER BY summary, email_id"));
    }
    // "task>mail" per follow-up link (role and source must be followup/ai).
    std::string links()
    {
        return rows(QStringLiteral("SELECT todo_id || '>' || email_id || CASE WHEN role = 'followup' AND "
                                   "source = 'ai' THEN '' ELSE '?' END FROM todo_emails ORDER BY todo_id, email_id"));
    }
    std::string tagsOf(const QString &id)
    {
        return rows(QStringLiteral("SELECT tag || ':' || source FROM email_tags WHERE email_id = ? ORDER BY tag"),
                    {id});
    }
    std::string statusOf(const QString &id)
    {
        return rows(QStringLiteral("SELECT ai_status, COALESCE(todo_detection, '-'), COALESCE(ai_error, '-') "
                                   "FROM emails WHERE item_id = ?"),
                    {id});
    }
    // An open task anchored on `anchor`, last changed `daysAgo` days ago.
    void addTask(const QString &id, const QString &anchor, const QString &summary, int daysAgo = 5,
                 const QString &assignments = QString())
    {
        QString set = QStringLiteral("summary = '%1', updated_at = %2").arg(summary, secs(defaultNow().addDays(-daysAgo)));
        if (!assignments.isEmpty())
            set += QStringLiteral(", ") + assignments;
        addTodo(id, anchor, set);
    }
};

TEST_F(AIAnalysisCommitTest, StaleOrFinishedWorkIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char *name;
        QString assignments;
        std::optional<QString> changeKey;
        std::optional<QString> body;
        bool committed;
    };
    const Case cases[] = {
        {"same revision", QString(), QStringLiteral("k"), QStringLiteral("b"), true},
        {"no expectations", QString(), std::nullopt, std::nullopt, true},
        {"body changed since the analysis", QString(), QStringLiteral("k"), QStringLiteral("analysed body"), false},
        {"change key changed since the analysis", QString(), QStringLiteral("k0"), QStringLiteral("b"), false},
        {"already processed", QStringLiteral("ai_status = 'processed'"), std::nullopt, std::nullopt, false},
        {"failed meanwhile", QStringLiteral("ai_status = 'failed'"), std::nullopt, std::nullopt, false},
        {"outgoing", QStringLiteral("is_outgoing = 1"), std::nullopt, std::nullopt, false},
        {"sender blocked", QStringLiteral("from_email = 'Spam@example.org'"), std::nullopt, std::nullopt, false},
    };
    exec(QStringLiteral("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM email_tags; DELETE FROM todos; "
                            "DELETE FROM todo_analysis_sources"));
        addWaiting(QStringLiteral("m"), c.assignments);
        exec(QStringLiteral("INSERT INTO email_tags (email_id, tag, source) VALUES ('m', 'Old', 'ai')"));
        const std::string statusBefore = statusOf(QStringLiteral("m"));

        EXPECT_EQ(store->commitAIAnalysis(QStringLiteral("m"), TodoDetection::possible, c.changeKey, c.body,
                                          {suggestion(QStringLiteral("Invoice"))},
                                          {finding(QStringLiteral("Pay the invoice"))}),
                  c.committed);
        if (c.committed) {
            EXPECT_EQ(statusOf(QStringLiteral("m")), "processed|possible|-");
            EXPECT_EQ(tagsOf(QStringLiteral("m")), "Invoice:ai");
            EXPECT_EQ(tasks(), "m:Pay the invoice:open");
            EXPECT_EQ(count(QStringLiteral("todo_analysis_sources")), 1);
        } else {
            EXPECT_EQ(statusOf(QStringLiteral("m")), statusBefore);
            EXPECT_EQ(tagsOf(QStringLiteral("m")), "Old:ai");
            EXPECT_EQ(tasks(), "");
            EXPECT_EQ(count(QStringLiteral("todo_analysis_sources")), 0);
        }
    }
    EXPECT_FALSE(commit(QStringLiteral("missing"), {}));
}

TEST_F(AIAnalysisCommitTest, SourceHashIsSha256OfTheCompactSubjectBodyArray)
{
    addWaiting(QStringLiteral("m"), QStringLiteral("subject = 'Budget / Q3', body = 'Line 1' || char(10) || "
                                                   "'\u00dcber \"quoted\"'"));
    ASSERT_TRUE(commit(QStringLiteral("m"), {}, {}, std::nullopt, std::nullopt));
    // sha256 of ["Budget / Q3","Line 1\n\u00dcber \"quoted\""] as UTF-8.
    EXPECT_EQ(value(QStringLiteral("SELECT content_hash FROM todo_analysis_sources WHERE email_id = 'm'")),
              QStringLiteral("78a81a6969391e830049fc9503c3a9f5db29488ce8d194ccedbefd92fb5a8f56"));
}

TEST_F(AIAnalysisCommitTest, AISuggestionsNeverOverrideUserRuleOrRemovedTags)
{
    addWaiting(QStringLiteral("m"));
    exec(QStringLiteral("INSERT INTO email_tags (email_id, tag, source, confidence) VALUES "
                        "('m', 'Work', 'user', NULL), ('m', 'Spam', 'removed', NULL), "
                        "('m', 'Newsletter', 'rule', NULL), ('m', 'Stale', 'ai', 0.4), ('other', 'Stale', 'ai', 0.4)"));
    ASSERT_TRUE(commit(QStringLiteral("m"), {},
                       {suggestion(QStringLiteral(" Finance\t"), 0.9), suggestion(QStringLiteral("Finance\n"), 0.5),
                        suggestion(QStringLiteral("Work")), suggestion(QStringLiteral("Spam")),
                        suggestion(QStringLiteral("Newsletter"))}));
    EXPECT_EQ(rows(QStringLiteral("SELECT tag, source, COALESCE(confidence, '-'), COALESCE(strength, '-') "
                                  "FROM email_tags WHERE email_id = 'm' ORDER BY tag")),
              "Finance|ai|0.9|strong / Newsletter|rule|-|- / Spam|removed|-|- / Work|user|-|-");
    EXPECT_EQ(tagsOf(QStringLiteral("other")), "Stale:ai");
}

TEST_F(AIAnalysisCommitTest, ARefusedTagOrTaskRollsBackTheWholeCommit)
{
    struct Case
    {
        const char *name;
        QList<NewTagSuggestion> tags;
        QList<NewTodo> findings;
        const char *error;
    };
    const Case cases[] = {
        {"blank tag name", {suggestion(QStringLiteral("Finance")), suggestion(QStringLiteral("   "))},
         {finding(QStringLiteral("Pay the invoice"))}, "AI returned an empty tag name"},
        {"blank task summary", {suggestion(QStringLiteral("Finance"))},
         {finding(QStringLiteral("Pay the invoice")), finding(QStringLiteral(" \n"))},
         "AI returned an empty task summary"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM email_tags; DELETE FROM todos; DELETE FROM todo_emails"));
        addWaiting(QStringLiteral("a1"), QStringLiteral("conversation_id = 'c1'"));
        addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Pay the invoice"));
        addWaiting(QStringLiteral("m"), QStringLiteral("conversation_id = 'c1'"));
        addTask(QStringLiteral("t2"), QStringLiteral("m"), QStringLiteral("Untouched suggestion"));
        exec(QStringLiteral("INSERT INTO email_tags (email_id, tag, source) VALUES ('m', 'Old', 'ai')"));

        EXPECT_EQ(storeErrorOf([&] { commit(QStringLiteral("m"), c.findings, c.tags); }), c.error);
        EXPECT_EQ(statusOf(QStringLiteral("m")), "pending|-|-");
        EXPECT_EQ(tagsOf(QStringLiteral("m")), "Old:ai");
        EXPECT_EQ(tasks(), "a1:Pay the invoice:open / m:Untouched suggestion:open");
        EXPECT_EQ(links(), "");
        EXPECT_EQ(count(QStringLiteral("todo_analysis_sources")), 0);
    }
}

TEST_F(AIAnalysisCommitTest, TriagePolicyDecidesWhetherTasksAreDerived)
{
    struct Case
    {
        const char *name;
        QString assignments;
        bool messageHasTask; // an untouched suggestion anchored on the message
        const char *tasksAfter;
        const char *linksAfter;
    };
    const Case cases[] = {
        {"untriaged: follow-up and new task", QString(), false, "m:Book travel:open / a1:Send the report:open",
         "t1>m"},
        {"later", QStringLiteral("triage_status = 'later'"), true,
         "a1:Send the report:open / m:Stale suggestion:open", ""},
        {"later without tasks", QStringLiteral("triage_status = 'later'"), false, "a1:Send the report:open", ""},
        {"hidden", QStringLiteral("triage_status = 'hidden'"), true, "a1:Send the report:open", ""},
        {"no action", QStringLiteral("action_label = 'no_action'"), true, "a1:Send the report:open", ""},
        {"spam", QStringLiteral("spam_label = 'spam'"), true, "a1:Send the report:open", ""},
        {"skipped without tasks", QStringLiteral("triage_status = 'skipped'"), false,
         "m:Book travel:backlog / a1:Send the report:open / m:Send the report:backlog", ""},
        {"skipped with tasks", QStringLiteral("triage_status = 'skipped'"), true,
         "a1:Send the report:open / m:Stale suggestion:open", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM email_tags; DELETE FROM todos; DELETE FROM todo_emails; "
                            "DELETE FROM todo_analysis_sources"));
        addWaiting(QStringLiteral("a1"), QStringLiteral("conversation_id = 'c1'"));
        addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Send the report"));
        addWaiting(QStringLiteral("m"), c.assignments.isEmpty()
                                            ? QStringLiteral("conversation_id = 'c1'")
                                            : QStringLiteral("conversation_id = 'c1', ") + c.assignments);
        if (c.messageHasTask)
            addTask(QStringLiteral("t2"), QStringLiteral("m"), QStringLiteral("Stale suggestion"));

        ASSERT_TRUE(commit(QStringLiteral("m"),
                           {finding(QStringLiteral("Send the report")), finding(QStringLiteral("Book travel"))},
                           {suggestion(QStringLiteral("Travel"))}));
        EXPECT_EQ(statusOf(QStringLiteral("m")), "processed|todo|-");
        EXPECT_EQ(tagsOf(QStringLiteral("m")), "Travel:ai");
        EXPECT_EQ(tasks(), c.tasksAfter);
        EXPECT_EQ(links(), c.linksAfter);
        EXPECT_EQ(count(QStringLiteral("todo_analysis_sources"), QStringLiteral("email_id = 'm'")), 1);
    }
}

TEST_F(AIAnalysisCommitTest, AFindingContinuesTheOneTaskItMatches)
{
    struct Case
    {
        const char *name;
        QStringList taskSummaries; // open tasks anchored in the conversation, t1, t2, …
        QString finding;
        const char *linksAfter;
        const char *newTasks; // summaries of tasks anchored on the message
    };
    const Case cases[] = {
        {"same summary", {QStringLiteral("Send the report")}, QStringLiteral("send the REPORT!"), "t1>m", ""},
        {"accents and case ignored", {QStringLiteral("Review the DRAFT")}, QStringLiteral("R\u00e9view the draft"),
         "t1>m", ""},
        {"reply to a reminder continues a reply", {QStringLiteral("Respond to Ann about the budget")},
         QStringLiteral("Reply to the reminder"), "t1>m", ""},
        {"reply to a reminder does not continue other work", {QStringLiteral("Send the report")},
         QStringLiteral("Reply to the reminder"), "", "Reply to the reminder"},
        {"two matching tasks: neither", {QStringLiteral("Send the report"), QStringLiteral("Send the report")},
         QStringLiteral("Send the report"), "", "Send the report"},
        {"no match", {QStringLiteral("Send the report")}, QStringLiteral("Book travel"), "", "Book travel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM todos; DELETE FROM todo_emails; "
                            "DELETE FROM todo_analysis_sources"));
        for (qsizetype i = 0; i < c.taskSummaries.size(); ++i) {
            const QString anchor = QStringLiteral("a%1").arg(i + 1);
            addWaiting(anchor, QStringLiteral("conversation_id = 'c1'"));
            addTask(QStringLiteral("t%1").arg(i + 1), anchor, c.taskSummaries[i]);
        }
        addWaiting(QStringLiteral("m"), QStringLiteral("conversation_id = 'c1'"));

        ASSERT_TRUE(commit(QStringLiteral("m"), {finding(c.finding)}));
        EXPECT_EQ(links(), c.linksAfter);
        EXPECT_EQ(rows(QStringLiteral("SELECT summary FROM todos WHERE email_id = 'm'")), c.newTasks);
    }
}

TEST_F(AIAnalysisCommitTest, ACopyOfAnotherStoredMessageIsNeverAttached)
{
    addWaiting(QStringLiteral("a1"), QStringLiteral("conversation_id = 'c1'"));
    addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Send the report"));
    addWaiting(QStringLiteral("m"), QStringLiteral("conversation_id = 'c1', internet_message_id = '<x@example.org>'"));
    addWaiting(QStringLiteral("copy"), QStringLiteral("internet_message_id = '<x@example.org>', folder = 'folder:f'"));

    ASSERT_TRUE(commit(QStringLiteral("m"), {finding(QStringLiteral("Send the report"))}));
    EXPECT_EQ(links(), "");
    EXPECT_EQ(tasks(), "a1:Send the report:open / m:Send the report:open");
}

TEST_F(AIAnalysisCommitTest, WithoutAConversationTheSenderAndBaseSubjectDecide)
{
    struct Case
    {
        const char *name;
        QString subject;
        QString conversation;
        QString sender;
        int taskDaysAgo;
        QString taskStatus;
        bool attached;
    };
    const Case cases[] = {
        {"reply prefix", QStringLiteral("AW: Budget report"), QString(), QStringLiteral("ANN@example.org"), 10,
         QStringLiteral("open"), true},
        {"counted and repeated prefixes", QStringLiteral("Re: RE[2]:  budget   REPORT"), QString(),
         QStringLiteral("ann@example.org"), 10, QStringLiteral("backlog"), true},
        {"own conversation, no prefix", QStringLiteral("Budget report"), QStringLiteral("own"),
         QStringLiteral("ann@example.org"), 10, QStringLiteral("open"), false},
        {"own conversation with a prefix", QStringLiteral("AW: Budget report"), QStringLiteral("own"),
         QStringLiteral("ann@example.org"), 10, QStringLiteral("open"), true},
        {"task unchanged for 61 days", QStringLiteral("AW: Budget report"), QString(),
         QStringLiteral("ann@example.org"), 61, QStringLiteral("open"), false},
        {"another sender", QStringLiteral("AW: Budget report"), QString(), QStringLiteral("bob@example.org"), 10,
         QStringLiteral("open"), false},
        {"completed task", QStringLiteral("AW: Budget report"), QString(), QStringLiteral("ann@example.org"), 10,
         QStringLiteral("completed"), false},
        {"another subject", QStringLiteral("AW: Budget reports"), QString(), QStringLiteral("ann@example.org"), 10,
         QStringLiteral("open"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM todos; DELETE FROM todo_emails; "
                            "DELETE FROM todo_analysis_sources"));
        addWaiting(QStringLiteral("a1"), QStringLiteral("subject = 'Budget report', conversation_id = 'anchor'"));
        addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Prepare budget report"), c.taskDaysAgo,
                QStringLiteral("status = '%1'").arg(c.taskStatus));
        addWaiting(QStringLiteral("m"));
        ASSERT_TRUE(db->rows("UPDATE emails SET subject = ?, conversation_id = ?, from_email = ? WHERE item_id = 'm'",
                             {c.subject, c.conversation, c.sender})
                        .isEmpty());

        ASSERT_TRUE(commit(QStringLiteral("m"), {finding(QStringLiteral("Prepare budget report"))}));
        EXPECT_EQ(links(), c.attached ? "t1>m" : "");
    }
}

TEST_F(AIAnalysisCommitTest, BaseSubjectDropsReplyAndForwardPrefixes)
{
    struct Case
    {
        const char *subject;
        const char *expected;
    };
    const Case cases[] = {
        {"  Re: Fwd:  Budget\tReport ", "budget report"},
        {"AW[2]: WG: SV: Antw: FW: Status", "status"},
        {"Re [3]: Status", "status"},
        {"Note: Re: Status", "note: re: status"},
        {"Re:", ""},
        {"No prefix here", "no prefix here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmailStore::baseSubject(QString::fromUtf8(c.subject)), QString::fromUtf8(c.expected)) << c.subject;
}

TEST_F(AIAnalysisCommitTest, FollowupMovesTheDeadlineAndScoreUnlessTheUserDecided)
{
    const QDateTime thursday = local(2026, 3, 12, 17);  // two days after now: deadline term 0.25
    const QDateTime nextFriday = local(2026, 3, 20, 9); // ten days after now: 0.05
    const QDateTime now = defaultNow();
    struct Case
    {
        const char *name;
        QString taskAssignments;
        QList<NewTodo> findings;
        const char *expected; // kind|date is Thursday|text|priority|score|base|scored now|updated now
    };
    NewTodo withBase = finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"));
    withBase.priorityBaseScore = 0.7;
    const Case cases[] = {
        {"best finding's deadline, larger base", QString(),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "explicit|1|Thursday|high|0.65|0.4|1|1"},
        {"the finding's own base", QString(), {withBase}, "explicit|1|Thursday|high|0.95|0.7|1|1"},
        {"highest confidence wins",
         QString(),
         {finding(QStringLiteral("Send the report"), nextFriday, 0.5, QStringLiteral("Friday")),
          finding(QStringLiteral("send the report"), thursday, 0.8, QStringLiteral("Thursday"))},
         "explicit|1|Thursday|high|0.65|0.4|1|1"},
        {"first among equal confidences",
         QString(),
         {finding(QStringLiteral("Send the report"), nextFriday, 0.8, QStringLiteral("Friday")),
          finding(QStringLiteral("send the report"), thursday, 0.8, QStringLiteral("Thursday"))},
         "explicit|0|Friday|medium|0.55|0.5|1|1"},
        {"edited by the user", QStringLiteral("user_modified = 1"),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "none|0||medium|0.5|0.4|0|1"},
        {"no dated finding", QString(), {finding(QStringLiteral("Send the report"))}, "none|0||medium|0.5|0.4|0|1"},
        {"same explicit deadline to the second",
         QStringLiteral("deadline_kind = 'explicit', deadline_date = %1 + 0.4").arg(secs(thursday)),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "explicit|0||medium|0.5|0.4|0|1"},
        {"unclear deadline with the same date",
         QStringLiteral("deadline_kind = 'unclear', deadline_date = %1").arg(secs(thursday)),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "explicit|1|Thursday|high|0.65|0.4|1|1"},
        {"priority chosen by the user", QStringLiteral("priority_user_set = 1, priority = 'low', priority_score = 0.1"),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "explicit|1|Thursday|low|0.1|0.4|1|1"},
        {"base from a score without deadline", QStringLiteral("priority_base_score = NULL, priority_score = 0.9"),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "explicit|1|Thursday|high|1.0|0.9|1|1"},
        // Scored on Monday for a Wednesday deadline: 2 days then, term 0.25.
        {"base at the time the score was taken",
         QStringLiteral("priority_base_score = NULL, priority_score = 0.62, deadline_kind = 'explicit', "
                        "deadline_date = %1, priority_scored_at = %2")
             .arg(secs(local(2026, 3, 11, 12)), secs(local(2026, 3, 9, 10))),
         {finding(QStringLiteral("Send the report"), thursday, 0.9, QStringLiteral("Thursday"))},
         "explicit|1|Thursday|high|0.62|0.37|1|1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM todos; DELETE FROM todo_emails; "
                            "DELETE FROM todo_analysis_sources"));
        addWaiting(QStringLiteral("a1"), QStringLiteral("conversation_id = 'c1'"));
        QString assignments = QStringLiteral("priority = 'medium', priority_score = 0.5, priority_base_score = 0.4");
        if (!c.taskAssignments.isEmpty())
            assignments += QStringLiteral(", ") + c.taskAssignments;
        addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Send the report"), 5, assignments);
        addWaiting(QStringLiteral("m"), QStringLiteral("conversation_id = 'c1'"));

        ASSERT_TRUE(commit(QStringLiteral("m"), c.findings));
        EXPECT_EQ(links(), "t1>m");
        EXPECT_EQ(rows(QStringLiteral("SELECT deadline_kind, COALESCE(deadline_date = %1, 0), deadline_text, priority, "
                                      "round(priority_score, 4), round(priority_base_score, 4), "
                                      "COALESCE(priority_scored_at = %2, 0), updated_at = %2 FROM todos WHERE id = 't1'")
                           .arg(secs(thursday), secs(now))),
                  c.expected);
        EXPECT_EQ(count(QStringLiteral("todos"), QStringLiteral("email_id = 'm'")), 0);
    }
}

TEST_F(AIAnalysisCommitTest, ALinkedMessageKeepsItsLinkAndAddsNoTaskWhenAnalysedAgain)
{
    addWaiting(QStringLiteral("a1"), QStringLiteral("conversation_id = 'c1'"));
    addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Send the report"));
    addWaiting(QStringLiteral("m"), QStringLiteral("conversation_id = 'c1'"));
    ASSERT_TRUE(commit(QStringLiteral("m"), {finding(QStringLiteral("Send the report"))}));
    ASSERT_EQ(links(), "t1>m");

    // The server changed the message: same text, another change key.
    exec(QStringLiteral("UPDATE emails SET change_key = 'k2', ai_status = 'pending' WHERE item_id = 'm'"));
    ASSERT_TRUE(commit(QStringLiteral("m"), {finding(QStringLiteral("Send the report"))}, {}, QStringLiteral("k2")));
    EXPECT_EQ(links(), "t1>m");
    EXPECT_EQ(tasks(), "a1:Send the report:open");
}

TEST_F(AIAnalysisCommitTest, UserDecisionsSurviveReanalysisOfUnchangedText)
{
    addWaiting(QStringLiteral("m"));
    ASSERT_TRUE(commit(QStringLiteral("m"), {finding(QStringLiteral("Pay the invoice")),
                                             finding(QStringLiteral("Call Bob"))}));
    ASSERT_EQ(tasks(), "m:Call Bob:open / m:Pay the invoice:open");
    exec(QStringLiteral("UPDATE todos SET user_modified = 1 WHERE summary = 'Pay the invoice'"));

    // Only the change key differs: the earlier decisions stand.
    exec(QStringLiteral("UPDATE emails SET change_key = 'k2', ai_status = 'pending' WHERE item_id = 'm'"));
    ASSERT_TRUE(commit(QStringLiteral("m"),
                       {finding(QStringLiteral("Pay the invoice")), finding(QStringLiteral("Something new"))}, {},
                       QStringLiteral("k2")));
    EXPECT_EQ(tasks(), "m:Call Bob:open / m:Pay the invoice:open");
    EXPECT_EQ(links(), "");

    // New text is judged afresh; the edited task still stays.
    exec(QStringLiteral("UPDATE emails SET body = 'b2', ai_status = 'pending' WHERE item_id = 'm'"));
    ASSERT_TRUE(commit(QStringLiteral("m"), {finding(QStringLiteral("Send the contract"))}, {}, QStringLiteral("k2"),
                       QStringLiteral("b2")));
    EXPECT_EQ(tasks(), "m:Pay the invoice:open / m:Send the contract:open");
}

TEST_F(AIAnalysisCommitTest, TaskSourceMailsAreTheAnchorAndFollowupsOldestFirst)
{
    const auto at = [](int daysAgo) { return QStringLiteral("date_received = %1").arg(secs(defaultNow().addDays(-daysAgo))); };
    addWaiting(QStringLiteral("a1"), at(3));
    addWaiting(QStringLiteral("f2"), at(5));
    addWaiting(QStringLiteral("f1"), at(1));
    addWaiting(QStringLiteral("f0"), at(1));
    addWaiting(QStringLiteral("blocked"), at(2) + QStringLiteral(", from_email = 'spam@example.org'"));
    addWaiting(QStringLiteral("unrelated"), at(4));
    exec(QStringLiteral("INSERT INTO blocked_senders (address) VALUES ('spam@example.org'); "
                        "INSERT INTO email_tags (email_id, tag, source) VALUES ('a1', 'Work', 'user'); "
                        "INSERT INTO todo_emails (todo_id, email_id) VALUES ('t1', 'f1'), ('t1', 'f2'), "
                        "('t1', 'f0'), ('t1', 'blocked'), ('t2', 'unrelated')"));
    addTask(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("Send the report"));

    const QList<Email> emails = store->emailsForTodo(QStringLiteral("t1"));
    QStringList ids;
    for (const Email &email : emails)
        ids << email.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("f2"), QStringLiteral("a1"), QStringLiteral("f0"), QStringLiteral("f1")}));
    ASSERT_EQ(emails.size(), 4);
    EXPECT_EQ(emails[1].tags, QStringList{QStringLiteral("Work")});
    EXPECT_TRUE(store->emailsForTodo(QStringLiteral("missing")).isEmpty());
}

} // namespace
