#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

using Result = EmailStore::TriageMutationResult;

class TriageVerdictTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        // A mail with earlier verdicts of every kind, so that an undo has
        // something to put back.
        addEmail("m1", "ann@example.org",
                 QStringLiteral("action_label = 'no_action', action_score = 0.25, spam_score = 0.3, "
                                "triage_status = 'later', triage_at = %1")
                     .arg(secs(local(2026, 3, 9, 16, 30, 15))));
        exec("INSERT INTO action_training (item_id, label, text, created_at, space_id, dims, vector) "
             "VALUES ('m1', 'no_action', 'old text', 1700000000.25, 'space-a', 2, x'0000803F00000040')");
        exec("INSERT INTO embeddings (email_id, space_id, model, dims, vector, created_at) "
             "VALUES ('m1', 'space-b', 'model', 1, x'0000403F', 5)");
    }

    Result verdict(TriageStatus status, const std::optional<EmailStore::TriageTodoDraft> &draft = std::nullopt)
    {
        return store->applyTriageVerdict(QStringLiteral("m1"), QStringLiteral("Ann@Example.org"), status, draft,
                                         QStringLiteral("from: Ann ann@example.org\nsubject: S\nbody"));
    }

    void undo(TriageStatus status, const Result &result, bool withFeedbackIds = true)
    {
        store->undoTriageVerdict(QStringLiteral("m1"), QStringLiteral("Ann@Example.org"), status,
                                 result.createdTodoId, result.resolvedSuggestions, result.previousActionVerdict,
                                 result.previousSpamVerdict, result.previousTriageVerdict,
                                 withFeedbackIds ? std::optional<QList<qint64>>(result.feedbackIds) : std::nullopt);
    }

    // Every row of the tables a verdict touches, each column quoted. Of a
    // task only updated_at may differ: an undo is itself a change of the task
    // and stamps it.
    std::string state()
    {
        std::string dump;
        const QList<QPair<QString, QString>> tables{{"todos", "id"},           {"emails", "item_id"},
                                                    {"action_training", "item_id"}, {"spam_training", "item_id"},
                                                    {"todo_dependencies", "blocker_id"}, {"attachments", "id"},
                                                    {"todo_emails", "todo_id"}};
        for (const auto &[table, key] : tables) {
            QStringList columns;
            for (const QStringList &info : db->rows(QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8())) {
                if (!(table == u"todos" && info.at(1) == u"updated_at"))
                    columns << QStringLiteral("quote(%1)").arg(info.at(1));
            }
            dump += table.toStdString() + ": "
                    + rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(", "), table, key)) + "\n";
        }
        return dump;
    }

    std::string feedbackEvents()
    {
        return rows("SELECT COALESCE(todo_id, '-') || ':' || event FROM todo_feedback ORDER BY id");
    }
};

struct RoundTripCase
{
    const char *name;
    TriageStatus verdict;
    QStringList tasks; // "id:assignments" seeded on m1
    bool withDraft;
};

class TriageRoundTripTest : public TriageVerdictTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(TriageRoundTripTest, UndoPutsBackEveryRowTheVerdictChanged)
{
    for (const QString &task : GetParam().tasks)
        addTodo(task.section(':', 0, 0), "m1", task.section(':', 1));
    store->refreshTodoPriorities(clock->now(), false); // the day's scores are not the verdict's doing
    const std::string before = state();

    clock->advance(std::chrono::minutes(5));
    const std::optional<EmailStore::TriageTodoDraft> draft =
        GetParam().withDraft ? std::optional(EmailStore::TriageTodoDraft{"Reply to Ann", TodoPriority::high, 0.8,
                                                                          local(2026, 3, 12, 9)})
                             : std::nullopt;
    const Result result = verdict(GetParam().verdict, draft);
    EXPECT_NE(state(), before);

    clock->advance(std::chrono::minutes(5));
    undo(GetParam().verdict, result);
    EXPECT_EQ(state(), before);

    // Feedback is never deleted: the undo's restored rows cancel the verdict's.
    const qint64 cancelled = count("todo_feedback_reversals");
    EXPECT_EQ(cancelled, result.feedbackIds.size());
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, TriageRoundTripTest,
    ::testing::Values(
        RoundTripCase{"TodoConfirmsSuggestions", TriageStatus::todo,
                      {"s1:detection = 'possible', confidence = 0.5",
                       "s2:status = 'backlog', confidence = 0.45, completed_at = NULL"},
                      false},
        RoundTripCase{"TodoMakesATask", TriageStatus::todo, {}, true},
        RoundTripCase{"TodoReopensParkedTask", TriageStatus::todo,
                      {"mine:status = 'backlog', user_modified = 1, detection = 'none', confidence = 0.7"}, false},
        RoundTripCase{"HiddenRejectsSuggestions", TriageStatus::hidden,
                      {"s1:confidence = 0.5", "s2:status = 'backlog', confidence = 0.9"}, false},
        RoundTripCase{"SpamRejectsSuggestions", TriageStatus::spam, {"s1:confidence = 0.5"}, false},
        RoundTripCase{"LaterChangesOnlyTheMark", TriageStatus::later, {"s1:confidence = 0.5"}, false},
        RoundTripCase{"SkippedParksOpenSuggestions", TriageStatus::skipped,
                      {"s1:confidence = 0.5", "s2:status = 'backlog'"}, false}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

TEST_F(TriageVerdictTest, TodoAcceptsTheMailsSuggestions)
{
    addTodo("s1", "m1", "detection = 'possible', confidence = 0.5, created_at = 1");
    addTodo("s2", "m1", "status = 'backlog', confidence = 0.95, created_at = 2");
    const Result result = verdict(TriageStatus::todo);

    EXPECT_EQ(rows("SELECT id, status, detection, confidence, user_modified FROM todos ORDER BY id"),
              "s1|open|todo|0.9|1 / s2|open|todo|0.95|1");
    ASSERT_EQ(result.resolvedSuggestions.size(), 2);
    EXPECT_EQ(result.resolvedSuggestions.at(0).detection, TodoDetection::possible);
    EXPECT_EQ(result.resolvedSuggestions.at(1).status, TodoStatus::backlog);
    EXPECT_EQ(feedbackEvents(), "s1:confirmed / s2:confirmed / -:triage_todo");
    EXPECT_EQ(result.feedbackIds, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(rows("SELECT triage_status, action_label, action_score FROM emails"), "todo|action_required|1.0");
    // The training row keeps its first creation time and takes the embedding.
    EXPECT_EQ(rows("SELECT label, text, created_at, space_id, dims, hex(vector) FROM action_training"),
              "action_required|from: Ann ann@example.org\nsubject: S\nbody|1700000000.25|space-b|1|0000403F");
    ASSERT_TRUE(result.previousActionVerdict.has_value());
    EXPECT_EQ(result.previousActionVerdict->label, ActionLabel::noAction);
    EXPECT_EQ(result.previousTriageVerdict->status, TriageStatus::later);
    EXPECT_FALSE(result.previousSpamVerdict.has_value());
    EXPECT_EQ(result.confirmedEmailIds, QStringList{"m1"});
}

TEST_F(TriageVerdictTest, TodoWithoutAnyTaskNeedsADraft)
{
    const std::string before = state();
    EXPECT_EQ(storeErrorOf([&] { verdict(TriageStatus::todo); }), "a TODO triage verdict needs a task draft");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count("todo_feedback"), 0);

    const Result result = verdict(TriageStatus::todo, EmailStore::TriageTodoDraft{"Send slides", TodoPriority::low,
                                                                                   0.2, std::nullopt});
    ASSERT_TRUE(result.createdTodoId.has_value());
    EXPECT_EQ(rows("SELECT summary, deadline_kind, COALESCE(deadline_date, '-'), priority, priority_score, "
                   "user_modified, detection, confidence, assignee FROM todos"),
              "Send slides|none|-|low|0.2|1|todo|1.0|owner");
    EXPECT_EQ(feedbackEvents(), (*result.createdTodoId + ":confirmed / " + *result.createdTodoId + ":triage_todo")
                                    .toStdString());
    EXPECT_TRUE(result.resolvedSuggestions.isEmpty());
}

TEST_F(TriageVerdictTest, TodoOnAnAcceptedTaskOnlyMarksTheMailAndListsItsSources)
{
    addEmail("earlier", "ann@example.org", QStringLiteral("date_received = %1").arg(secs(local(2026, 3, 1))));
    addEmail("unrelated");
    exec(QStringLiteral("UPDATE emails SET date_received = %1 WHERE item_id = 'm1'").arg(secs(local(2026, 3, 5))));
    addTodo("task", "earlier", "user_modified = 1, confidence = 0.9");
    exec("INSERT INTO todo_emails (todo_id, email_id) VALUES ('task', 'm1')");
    store->refreshTodoPriorities(clock->now(), false);
    const std::string taskBefore = rows("SELECT * FROM todos");

    const Result result = verdict(TriageStatus::todo);
    EXPECT_EQ(rows("SELECT * FROM todos"), taskBefore);
    EXPECT_FALSE(result.createdTodoId.has_value());
    EXPECT_TRUE(result.resolvedSuggestions.isEmpty());
    EXPECT_EQ(feedbackEvents(), "-:triage_todo");
    EXPECT_EQ(result.confirmedEmailIds, (QStringList{"earlier", "m1"}));
}

TEST_F(TriageVerdictTest, TodoReopensATaskTheUserParked)
{
    addTodo("mine", "m1", "status = 'backlog', user_modified = 1, confidence = 0.9");
    const Result result = verdict(TriageStatus::todo);
    EXPECT_EQ(rows("SELECT status, user_modified FROM todos"), "open|1");
    EXPECT_EQ(feedbackEvents(), "mine:restored / -:triage_todo");
    EXPECT_EQ(count("todo_feedback_reversals"), 0);
    ASSERT_EQ(result.resolvedSuggestions.size(), 1);
    EXPECT_TRUE(result.resolvedSuggestions.first().userModified);
    EXPECT_EQ(result.resolvedSuggestions.first().status, TodoStatus::backlog);

    undo(TriageStatus::todo, result);
    EXPECT_EQ(rows("SELECT status, user_modified FROM todos"), "backlog|1");
}

TEST_F(TriageVerdictTest, SkippedParksOnlyOpenSuggestionsAndLaterTouchesNone)
{
    addTodo("open", "m1", "confidence = 0.9, created_at = 1");
    addTodo("parked", "m1", "status = 'backlog', created_at = 2");
    const Result skipped = verdict(TriageStatus::skipped);
    EXPECT_EQ(rows("SELECT id, status, user_modified FROM todos ORDER BY id"), "open|backlog|0 / parked|backlog|0");
    EXPECT_EQ(skipped.resolvedSuggestions.size(), 2);
    EXPECT_EQ(feedbackEvents(), "open:moved_to_backlog / -:triage_skipped");
    undo(TriageStatus::skipped, skipped);

    exec("DELETE FROM todo_feedback; DELETE FROM todo_feedback_reversals");
    const std::string before = rows("SELECT * FROM todos");
    const Result later = verdict(TriageStatus::later);
    EXPECT_EQ(rows("SELECT * FROM todos"), before);
    EXPECT_TRUE(later.resolvedSuggestions.isEmpty());
    ASSERT_EQ(later.feedbackIds.size(), 1);

    undo(TriageStatus::later, later);
    EXPECT_EQ(rows("SELECT event, old_value, COALESCE(new_value, '-') FROM todo_feedback ORDER BY id"),
              "triage_later|NULL|later / restored|later|later");
    EXPECT_EQ(rows("SELECT feedback_id FROM todo_feedback_reversals"), std::to_string(later.feedbackIds.first()));
}

TEST_F(TriageVerdictTest, EachVerdictSnapshotsOnlyTheLabelItWillChange)
{
    struct Case
    {
        TriageStatus verdict;
        bool action;
        bool spam;
    };
    const Case cases[] = {{TriageStatus::todo, true, false},
                          {TriageStatus::hidden, true, false},
                          {TriageStatus::spam, false, true},
                          {TriageStatus::later, false, false},
                          {TriageStatus::skipped, false, false}};
    for (const Case &c : cases) {
        const Result result = verdict(c.verdict, EmailStore::TriageTodoDraft{"x", TodoPriority::low, 0.1, std::nullopt});
        EXPECT_EQ(result.previousActionVerdict.has_value(), c.action) << toRaw(c.verdict).toStdString();
        EXPECT_EQ(result.previousSpamVerdict.has_value(), c.spam) << toRaw(c.verdict).toStdString();
        EXPECT_TRUE(result.previousTriageVerdict.has_value());
        undo(c.verdict, result);
    }
}

TEST_F(TriageVerdictTest, UndoingSpamRestoresOrRemovesTheTrainingRow)
{
    const Result first = verdict(TriageStatus::spam);
    EXPECT_EQ(rows("SELECT spam_label, spam_score, spam_suspected FROM emails"), "spam|0.3|0");
    EXPECT_EQ(rows("SELECT label, space_id FROM spam_training"), "spam|space-b");
    ASSERT_TRUE(first.previousSpamVerdict.has_value());
    EXPECT_FALSE(first.previousSpamVerdict->training.has_value());
    undo(TriageStatus::spam, first);
    EXPECT_EQ(count("spam_training"), 0);
    EXPECT_EQ(rows("SELECT COALESCE(spam_label, '-'), spam_score FROM emails"), "-|0.3");

    exec("INSERT INTO spam_training (item_id, label, text, created_at, space_id, dims, vector) "
         "VALUES ('m1', 'ham', 'kept', 42.5, 'space-a', 2, x'01020304')");
    const std::string before = rows("SELECT * FROM spam_training");
    const Result second = verdict(TriageStatus::spam);
    ASSERT_TRUE(second.previousSpamVerdict->training.has_value());
    EXPECT_EQ(second.previousSpamVerdict->training->createdAt, 42.5);
    EXPECT_EQ(second.previousSpamVerdict->training->vector, QByteArray::fromHex("01020304"));
    undo(TriageStatus::spam, second);
    EXPECT_EQ(rows("SELECT * FROM spam_training"), before);
}

TEST_F(TriageVerdictTest, UndoRemovesACreatedTaskEvenAfterTheUserEditedIt)
{
    const Result result = verdict(TriageStatus::todo, EmailStore::TriageTodoDraft{"New", TodoPriority::medium, 0.4,
                                                                                   std::nullopt});
    const QString id = *result.createdTodoId;
    EmailStore::TodoFeedbackRecord edit;
    edit.event = TodoFeedbackEvent::summaryEdited;
    store->updateTodoSummary(id, QStringLiteral("Edited"), edit);
    store->addTodoDependency(id, QStringLiteral("other"));
    store->addTodoDependency(QStringLiteral("other"), QStringLiteral("third"));
    exec(QStringLiteral("INSERT INTO attachments (id, todo_id, kind, filename, rel_path) VALUES "
                        "('copy', '%1', 'copy', 'a.pdf', 'dir/a.pdf'), ('link', '%1', 'link', 'b', NULL)")
             .arg(id));

    undo(TriageStatus::todo, result, false);
    EXPECT_EQ(count("todos"), 0);
    EXPECT_EQ(rows("SELECT blocker_id, blocked_id FROM todo_dependencies"), "other|third");
    EXPECT_EQ(count("attachments"), 0);
    EXPECT_EQ(rows("SELECT rel_path FROM attachment_file_gc"), "dir/a.pdf");
    // Without the verdict's ids the task's restored row cancels the latest
    // verdict on the task: the confirmation that made it.
    EXPECT_EQ(rows("SELECT f.event, r.event FROM todo_feedback_reversals x JOIN todo_feedback f ON f.id = x.feedback_id "
                   "JOIN todo_feedback r ON r.id = x.reversed_by ORDER BY f.id"),
              "confirmed|restored");
}

TEST_F(TriageVerdictTest, AVanishedMailFailsVerdictAndUndo)
{
    EXPECT_EQ(storeErrorOf([&] {
                  store->applyTriageVerdict(QStringLiteral("gone"), QString(), TriageStatus::hidden, std::nullopt,
                                            QString());
              }),
              "the message no longer exists");
    EXPECT_EQ(storeErrorOf([&] {
                  store->undoTriageVerdict(QStringLiteral("gone"), QString(), TriageStatus::hidden, std::nullopt, {},
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt);
              }),
              "the message no longer exists");
    EXPECT_EQ(count("todo_feedback"), 0);
}

TEST_F(TriageVerdictTest, RestoringASuggestionBringsItsSkippedMailBack)
{
    addTodo("s1", "m1", "status = 'not_todo', user_modified = 1");
    exec("UPDATE emails SET triage_status = 'skipped'");
    EmailStore::TodoFeedbackRecord record;
    record.event = TodoFeedbackEvent::restored;
    store->restoreSuggestion(QStringLiteral("s1"), TodoDetection::possible, 0.4, record);
    EXPECT_EQ(rows("SELECT status, user_modified, detection, confidence FROM todos"), "open|0|possible|0.4");
    EXPECT_EQ(rows("SELECT COALESCE(triage_status, '-'), COALESCE(triage_at, '-') FROM emails"), "-|-");
    EXPECT_EQ(feedbackEvents(), "s1:restored");
}

} // namespace
