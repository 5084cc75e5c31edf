#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

class NotesStoreTest : public TaskStoreTest
{
protected:
    // A note of the week of 9 March 2026; `assignments` adjusts the row.
    void addNote(const QString &id, const QString &text, const QString &assignments = QString())
    {
        exec(QStringLiteral("INSERT INTO notes (id, week_start, text, position, created_at, updated_at) "
                            "VALUES ('%1', '2026-03-09', '%2', 1, 100, 100)")
                 .arg(id, text));
        if (!assignments.isEmpty())
            exec(QStringLiteral("UPDATE notes SET %1 WHERE id = '%2'").arg(assignments, id));
    }

    static QStringList ids(const QList<NoteItem> &notes)
    {
        QStringList result;
        for (const NoteItem &note : notes)
            result << note.id;
        return result;
    }

    static NoteItem newNote(const QString &id, const QDateTime &createdAt)
    {
        NoteItem note;
        note.id = id;
        note.weekStart = QStringLiteral("2026-03-09");
        note.day = QStringLiteral("2026-03-10");
        note.text = QStringLiteral("Call the vendor");
        note.position = 2.5;
        note.status = NoteStatus::open;
        note.body = QStringLiteral("**Details**");
        note.createdAt = createdAt;
        note.updatedAt = createdAt;
        return note;
    }
};

TEST_F(NotesStoreTest, SearchTakesWildcardsLiterallyAndLooksInBodies)
{
    addNote("percent", "Rise of 50% expected", "week_start = '2026-03-02'");
    addNote("fifty", "50 units", "week_start = '2026-03-09'");
    addNote("underscore", "a_b", "week_start = '2026-03-16'");
    addNote("axb", "axb", "week_start = '2026-03-23'");
    addNote("slash", "path\\to", "week_start = '2026-03-30'");
    addNote("body", "Title only", "body = 'mentions A_B here', week_start = '2026-02-23'");
    struct Case
    {
        const char *query;
        qint64 limit;
        QStringList expected; // newest week first
    };
    const Case cases[] = {
        {"50%", 10, {"percent"}},
        {"a_b", 10, {"underscore", "body"}}, // ASCII letters match in either case
        {"\\", 10, {"slash"}},
        {"", 10, {"slash", "axb", "underscore", "fifty", "percent", "body"}},
        {"", 2, {"slash", "axb"}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.query);
        EXPECT_EQ(ids(store->notesMatching(QString::fromUtf8(testCase.query), testCase.limit)), testCase.expected);
    }
}

TEST_F(NotesStoreTest, OpenNotesAreUnresolvedUnarchivedAndNotBlank)
{
    addNote("open-old", "Order antibodies", "status = 'open', week_start = '2026-02-23', day = '2026-02-25'");
    addNote("question-old", "Which buffer?", "status = 'question', week_start = '2026-02-23'");
    addNote("open-now", "Book the room", "status = 'open'");
    addNote("blank", "   ", "status = 'open'");
    addNote("archived", "Old plan", "status = 'open', archived = 1");
    addNote("done", "Finished", "status = 'done'");

    // A week-level note sorts by its week's Monday, before that week's days.
    EXPECT_EQ(ids(store->openNotes(std::nullopt, 10)), (QStringList{"question-old", "open-old", "open-now"}));
    EXPECT_EQ(ids(store->openNotes(QStringLiteral("2026-03-09"), 10)), (QStringList{"question-old", "open-old"}));
    EXPECT_EQ(ids(store->openNotes(std::nullopt, 1)), QStringList{"question-old"});
    EXPECT_EQ(store->openNoteCount(), 3);
    EXPECT_EQ(store->noteWeekActivity("2026-03-09"), (EmailStore::NoteWeekActivity{3, 1}));
    EXPECT_EQ(store->noteWeekActivity("2020-01-06"), (EmailStore::NoteWeekActivity{0, 0}));
}

TEST_F(NotesStoreTest, RowsReadWithTheirDefaults)
{
    addNote("odd", "x", "status = 'waiting', created_at = 1000, updated_at = NULL, parent_id = X'07', collapsed = 2");
    const std::optional<NoteItem> note = store->note("odd");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->status, NoteStatus::plain);
    EXPECT_EQ(note->createdAt, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    EXPECT_EQ(note->updatedAt, note->createdAt);
    EXPECT_EQ(note->parentId, std::nullopt); // not text
    EXPECT_TRUE(note->collapsed);
    EXPECT_FALSE(note->day);
    EXPECT_FALSE(note->body);
    EXPECT_FALSE(store->note("missing"));
}

TEST_F(NotesStoreTest, SavingKeepsTheFirstCreationTimeAndStampsNow)
{
    const QDateTime created = local(2026, 3, 9, 8);
    store->saveNote(newNote("n", created));
    NoteItem edited = newNote("n", created.addDays(-30));
    edited.text = QStringLiteral("Called the vendor");
    edited.status = NoteStatus::done;
    edited.body.reset();
    clock->advance(std::chrono::minutes(10));
    store->saveNote(edited);

    const std::optional<NoteItem> stored = store->note("n");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->createdAt, created);
    EXPECT_EQ(stored->updatedAt, clock->now());
    EXPECT_EQ(stored->text, "Called the vendor");
    EXPECT_EQ(stored->status, NoteStatus::done);
    EXPECT_FALSE(stored->body);
    EXPECT_EQ(stored->day, QStringLiteral("2026-03-10"));
    EXPECT_EQ(stored->position, 2.5);

    clock->advance(std::chrono::minutes(1));
    store->setNoteStatus("n", NoteStatus::question);
    EXPECT_EQ(store->note("n")->updatedAt, clock->now());
    EXPECT_EQ(value("SELECT status FROM notes WHERE id = 'n'"), "question");
}

TEST_F(NotesStoreTest, ThreadsWeeksAndListsKeepTheirOrders)
{
    addNote("root", "Thread");
    addNote("reply-2", "second", "parent_id = 'root', created_at = 300");
    addNote("reply-1", "first", "parent_id = 'root', created_at = 200");
    addNote("nested", "deeper", "parent_id = 'reply-1', created_at = 250, position = 0.5");
    addNote("other-week", "x", "week_start = '2026-03-16', updated_at = 900");

    EXPECT_EQ(ids(store->noteThreadEntries("root")), (QStringList{"reply-1", "nested", "reply-2"}));
    EXPECT_EQ(ids(store->notes("2026-03-16")), QStringList{"other-week"});
    EXPECT_EQ(store->notes("2026-03-09").first().id, "nested"); // lowest position
    EXPECT_EQ(ids(store->allNotes()).first(), "other-week");     // latest change
}

TEST_F(NotesStoreTest, DeletingAThreadTakesItsWholeSubtreeWithItsLinks)
{
    addNote("root", "Thread");
    addNote("a", "a", "parent_id = 'root'");
    addNote("b", "b", "parent_id = 'a'");
    addNote("c", "c", "parent_id = 'b'");
    addNote("keep", "keep");
    addTodo("t", "", "note_id = 'c'");
    exec("INSERT INTO people (id, name) VALUES ('p', 'P')");
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) "
         "VALUES ('r1', 'note', 'b', 'person', 'p'), ('r2', 'note', 'keep', 'person', 'p')");

    store->deleteNotes({"unknown"});
    EXPECT_EQ(count("notes"), 5);

    store->deleteNotes({"root"});
    EXPECT_EQ(rows("SELECT id FROM notes"), "keep");
    EXPECT_EQ(value("SELECT note_id FROM todos WHERE id = 't'"), "NULL");
    EXPECT_EQ(rows("SELECT id FROM entity_references"), "r2");
}

TEST_F(NotesStoreTest, ACycleOfParentsIsDeletedWithoutLoopingForever)
{
    addNote("x", "x", "parent_id = 'y'");
    addNote("y", "y", "parent_id = 'x'");
    addNote("z", "z");
    EXPECT_EQ(store->noteThreadEntries("x").size(), 1); // y, and not x itself
    store->deleteNotes({"y"});
    EXPECT_EQ(rows("SELECT id FROM notes"), "z");
}

TEST_F(NotesStoreTest, ArchivingBindsAtMostFiveHundredIdsPerStatement)
{
    addNote("first", "a");
    addNote("last", "b");
    QStringList noteIds{"first"};
    for (int i = 0; i < 999; ++i)
        noteIds << QStringLiteral("missing-%1").arg(i);
    noteIds << "last";
    ASSERT_EQ(noteIds.size(), 1001);

    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->setNotesArchived(noteIds, true);
    EXPECT_EQ(log.countContaining("UPDATE notes SET archived"), 3);
    EXPECT_EQ(rows("SELECT group_concat(archived || '@' || updated_at) FROM notes"), "1@100.0,1@100.0");

    store->setNotesArchived({}, false);
    EXPECT_EQ(log.countContaining("UPDATE notes SET archived"), 3);
}

TEST_F(NotesStoreTest, QuickCaptureAppendsAfterTheLastSibling)
{
    addNote("day-1", "a", "day = '2026-03-10', position = 1");
    addNote("day-4", "b", "day = '2026-03-10', position = 4");
    addNote("reply", "r", "parent_id = 'day-1', day = '2026-03-10', position = 9");
    addNote("empty-thread", "t", "day = '2026-03-11'");
    const QDateTime captured = local(2026, 3, 10, 9, 30);

    const EmailStore::QuickCaptureResult loose =
        store->appendQuickCaptureNote("new", "Idea", "2026-03-09", "2026-03-10", std::nullopt, captured);
    EXPECT_EQ(loose.note.position, 5.0);
    EXPECT_EQ(loose.thread, loose.note);
    EXPECT_EQ(loose.note.createdAt, captured);
    EXPECT_EQ(loose.note.updatedAt, captured);
    EXPECT_EQ(value("SELECT printf('%.3f', updated_at) FROM notes WHERE id = 'new'"), secs(clock->now()));

    EXPECT_EQ(store->appendQuickCaptureNote("first", "x", "2026-03-09", "2026-03-12", std::nullopt, captured)
                  .note.position,
              1.0);

    const EmailStore::QuickCaptureResult reply = store->appendQuickCaptureNote(
        "into", "Follow-up", "2026-03-09", "2026-03-10", QStringLiteral("empty-thread"), captured);
    EXPECT_EQ(reply.note.position, 1.0);
    EXPECT_EQ(reply.note.parentId, QStringLiteral("empty-thread"));
    EXPECT_EQ(reply.thread.id, "empty-thread");
}

TEST_F(NotesStoreTest, QuickCaptureRefusesAThreadThatIsGoneAReplyOrArchived)
{
    addNote("root", "r");
    addNote("reply", "x", "parent_id = 'root'");
    addNote("archived", "a", "archived = 1");
    for (const char *target : {"missing", "reply", "archived"}) {
        SCOPED_TRACE(target);
        try {
            store->appendQuickCaptureNote("new", "Idea", "2026-03-09", "2026-03-10", QString::fromUtf8(target),
                                          clock->now());
            ADD_FAILURE() << "no error";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::noteThreadUnavailable);
        }
    }
    EXPECT_EQ(count("notes", "id = 'new'"), 0);
}

TEST_F(NotesStoreTest, DayCountsBacklinksAndWeekSummaries)
{
    addNote("a", "a", "day = '2026-03-10'");
    addNote("b", "b", "day = '2026-03-10'");
    addNote("c", "c", "day = '2026-03-12'");
    addNote("week", "w");
    EXPECT_EQ(store->noteCountsByDay("2026-03-10", "2026-03-12"),
              (QHash<QString, qint64>{{"2026-03-10", 2}, {"2026-03-12", 1}}));
    EXPECT_TRUE(store->noteCountsByDay("2026-03-12", "2026-03-10").isEmpty());

    exec("INSERT INTO people (id, name) VALUES ('p', 'P')");
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) "
         "VALUES ('r1', 'note', 'a', 'person', 'p'), ('r2', 'note', 'c', 'person', 'p'), "
         "('r3', 'todo', 'b', 'person', 'p'), ('r4', 'note', 'b', 'grant', 'p')");
    EXPECT_EQ(ids(store->notesReferencing(EntityReferenceTargetKind::person, "p", 10)), (QStringList{"c", "a"}));
    EXPECT_EQ(ids(store->notesReferencing(EntityReferenceTargetKind::person, "p", 1)), QStringList{"c"});

    exec("INSERT INTO note_week_summaries (week_start, text) VALUES ('2026-03-09', 'A calm week')");
    EXPECT_EQ(store->noteWeekSummary("2026-03-09"), QStringLiteral("A calm week"));
    EXPECT_FALSE(store->noteWeekSummary("2026-03-16"));
}

} // namespace
