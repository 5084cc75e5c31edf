#include "MailSyncFixture.h"

#include <gtest/gtest.h>

namespace {

using Migration = EmailStore::PendingDeleteFinalization::Migration;

// The server moved a message: "old" was reported deleted from the inbox and
// "new" (same Message-ID) appeared in the archive. Finalising the queued
// deletion migrates the message's local state to "new".
class IdentityMigrationTest : public MailSyncTest
{
protected:
    void SetUp() override
    {
        MailSyncTest::SetUp();
        seedPair();
    }

    // Starts a case of a table afresh: only the two messages.
    void seedPair()
    {
        for (const char *table : {"emails", "email_tags", "todos", "mail_attachments", "mail_attachment_index",
                                  "email_identity_aliases", "pending_sync_deletes"})
            exec(QByteArray("DELETE FROM ") + table);
        addEmail(QStringLiteral("old"), QString(), QStringLiteral("<m@example.org>"));
        addEmail(QStringLiteral("new"), QStringLiteral("folder:archive"), QStringLiteral("<m@example.org>"));
    }

    void migrate(const QString &from = QStringLiteral("old"), const QString &to = QStringLiteral("new"))
    {
        const QString folder = value("SELECT COALESCE(folder, 'inbox') FROM emails WHERE item_id = ?", {from});
        store->applySyncPage({change(SyncChangeKind::delete_, from)}, std::nullopt, folder, false,
                             QStringLiteral("state"), true);
        EXPECT_EQ(store->finalizePendingSyncDeletes(std::nullopt).migratedIDs, (QList<Migration>{{from, to}}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE item_id = ?", {from}), 0);
    }

    void addTask(const QString &id, const QString &emailId, const QString &summary, int userModified = 0)
    {
        exec("INSERT INTO todos (id, email_id, summary, status, user_modified) VALUES (?, ?, ?, 'open', ?)",
             {id, emailId, summary, userModified});
    }
};

struct AnalysisCase
{
    const char *name;
    const char *oldRow; // SET clause for "old"
    const char *newRow; // SET clause for "new"
    const char *labels; // merged category|ai_status|spam_label|action_label|todo_detection
    const char *tags;   // tags of "new" afterwards
    const char *tasks;  // tasks afterwards (id|email_id)
};

// The analysed (or, between equals, the fresher) row's analysis is kept with
// its tags and suggestions; the other analysis's tags and untouched
// suggestions go.
TEST_F(IdentityMigrationTest, TheKeptAnalysisBringsItsOwnTagsAndSuggestions)
{
    const AnalysisCase cases[] = {
        {"old analysed, new pending",
         "ai_status = 'processed', category = 'work', spam_label = 'ham', action_label = 'action_required', "
         "todo_detection = 'todo'",
         "ai_status = 'pending'", "work|processed|ham|action_required|todo", "OldTag", "from-old|new"},
        {"both analysed, new fresher", "ai_status = 'processed', category = 'work'",
         "ai_status = 'processed', category = 'news', spam_label = 'spam', updated_at = updated_at + 60",
         "news|processed|spam|NULL|NULL", "NewTag", "from-new|new"},
    };
    for (const AnalysisCase &c : cases) {
        SCOPED_TRACE(c.name);
        seedPair();
        exec(QByteArray("UPDATE emails SET ") + c.oldRow + " WHERE item_id = 'old'");
        exec(QByteArray("UPDATE emails SET ") + c.newRow + " WHERE item_id = 'new'");
        exec("INSERT INTO email_tags (email_id, tag, source, confidence) VALUES "
             "('old', 'OldTag', 'ai', 0.9), ('new', 'NewTag', 'ai', 0.8)");
        addTask(QStringLiteral("from-old"), QStringLiteral("old"), QStringLiteral("Reply to Ann"));
        addTask(QStringLiteral("from-new"), QStringLiteral("new"), QStringLiteral("Book the room"));

        migrate();
        EXPECT_EQ(table("SELECT category, ai_status, spam_label, action_label, todo_detection FROM emails"),
                  QString::fromUtf8(c.labels));
        EXPECT_EQ(table("SELECT tag FROM email_tags WHERE email_id = 'new'"), QString::fromUtf8(c.tags));
        EXPECT_EQ(table("SELECT id, email_id FROM todos"), QString::fromUtf8(c.tasks));
    }
}

TEST_F(IdentityMigrationTest, ASuggestionTheUserAlreadyTurnedIntoATaskGoes)
{
    addTask(QStringLiteral("confirmed"), QStringLiteral("old"), QStringLiteral("Send the report"), 1);
    addTask(QStringLiteral("duplicate"), QStringLiteral("new"), QStringLiteral("  send THE report "));
    addTask(QStringLiteral("other"), QStringLiteral("new"), QStringLiteral("Call Bob"));

    migrate();
    EXPECT_EQ(table("SELECT id, email_id, user_modified FROM todos ORDER BY id"),
              QStringLiteral("confirmed|new|1 / other|new|0"));
}

TEST_F(IdentityMigrationTest, ASuggestionCarryingTheUsersWorkSurvivesAsTheUsers)
{
    // "new" is the kept analysis, so "old"'s untouched suggestions would go.
    addTask(QStringLiteral("plain"), QStringLiteral("old"), QStringLiteral("Plain"));
    addTask(QStringLiteral("commented"), QStringLiteral("old"), QStringLiteral("Commented"));
    addTask(QStringLiteral("noted"), QStringLiteral("old"), QStringLiteral("Noted"));
    addTask(QStringLiteral("blank-note"), QStringLiteral("old"), QStringLiteral("Blank note"));
    exec("INSERT INTO comments (email_id, todo_id, text) VALUES ('old', 'commented', 'mine')");
    exec("UPDATE todos SET note_id = 'n1' WHERE id = 'noted'");
    exec("UPDATE todos SET note_id = ' ' || char(10) WHERE id = 'blank-note'");

    migrate();
    EXPECT_EQ(table("SELECT id, email_id, user_modified FROM todos ORDER BY id"),
              QStringLiteral("commented|new|1 / noted|new|1"));
    EXPECT_EQ(table("SELECT email_id, todo_id FROM comments"), QStringLiteral("new|commented"));
}

TEST_F(IdentityMigrationTest, TheLatestTagDecisionWinsAndTombstonesSurvive)
{
    exec("INSERT INTO email_tags (email_id, tag, source, created_at) VALUES "
         "('old', 'Grants', 'removed', 200), ('new', 'grants', 'ai', 100), "
         "('old', 'Travel', 'user', 300), ('new', 'travel', 'removed', 400), "
         "('old', 'Lab', 'user', 50), ('new', 'Lab', 'removed', 50)");
    migrate();
    EXPECT_EQ(table("SELECT tag, source FROM email_tags WHERE email_id = 'new' ORDER BY tag"),
              QStringLiteral("Grants|removed / Lab|removed / travel|removed"));
    EXPECT_TRUE(store->emails({QStringLiteral("new")}).first().tags.isEmpty());
}

struct RowMergeCase
{
    const char *name;
    const char *oldRow;
    const char *newRow;
    const char *columns;
    const char *expected;
};

TEST_F(IdentityMigrationTest, MergedColumnsComeFromTheirSourceRows)
{
    const RowMergeCase cases[] = {
        {"old flagged", "is_flagged = 1", "is_flagged = 0", "is_flagged", "1"},
        {"new flagged", "is_flagged = 0", "is_flagged = 1", "is_flagged", "1"},
        {"earlier ingestion", "ingested_at = 100", "ingested_at = 200", "ingested_at", "100"},
        {"unknown ingestion", "ingested_at = NULL", "ingested_at = 200", "ingested_at", "0"},
        {"body only on old", "body = 'Old body', recipients = 'Bob', body_fetched_at = 50", "body = ''",
         "body, recipients, body_fetched_at", "Old body|Bob|50"},
        {"body fetched later on old", "body = 'Old body', body_fetched_at = 60",
         "body = 'New body', body_fetched_at = 50", "body", "Old body"},
        {"body fetched later on new", "body = 'Old body', body_fetched_at = 50",
         "body = 'New body', body_fetched_at = 60", "body", "New body"},
        {"later triage on new", "triage_status = 'later', triage_at = 10", "triage_status = 'todo', triage_at = 20",
         "triage_status, triage_at", "todo|20"},
        {"equal triage times", "triage_status = 'later', triage_at = 10", "triage_status = 'todo', triage_at = 10",
         "triage_status, triage_at", "later|10"},
        {"conversation only on old", "conversation_id = 'c-old', conversation_id_checked_at = 5",
         "conversation_id = '', conversation_id_checked_at = 9", "conversation_id, conversation_id_checked_at",
         "c-old|5"},
        {"no conversation anywhere", "conversation_id = '', conversation_id_checked_at = 5",
         "conversation_id = '', conversation_id_checked_at = 9", "conversation_id, conversation_id_checked_at",
         "|9"},
    };
    for (const RowMergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        seedPair();
        exec(QByteArray("UPDATE emails SET ") + c.oldRow + " WHERE item_id = 'old'");
        exec(QByteArray("UPDATE emails SET ") + c.newRow + " WHERE item_id = 'new'");
        migrate();
        EXPECT_EQ(table(QByteArray("SELECT ") + c.columns + " FROM emails"), QString::fromUtf8(c.expected));
        // The server's view stays the new row's.
        EXPECT_EQ(table("SELECT item_id, folder FROM emails"), QStringLiteral("new|folder:archive"));
    }
}

// Everything that named the old identifier names the new one afterwards,
// and a write through the old identifier reaches the new row.
TEST_F(IdentityMigrationTest, LocalStateLivesOnUnderTheNewIdentifier)
{
    exec("INSERT INTO email_tags (email_id, tag, source, created_at) VALUES ('old', 'Mine', 'user', 1)");
    exec("INSERT INTO comments (email_id, text) VALUES ('old', 'note')");
    exec("INSERT INTO todo_feedback (email_id, event) VALUES ('old', 'accepted')");
    exec("INSERT INTO tag_feedback (email_id, tag, event) VALUES ('old', 'Mine', 'added')");
    exec("INSERT INTO absences (email_id, kind, start_day, end_day) VALUES "
         "('old', 'vacation', '2026-03-02', '2026-03-06'), ('old', 'sick', '2026-03-09', '2026-03-09'), "
         "('new', 'vacation', '2026-03-02', '2026-03-06')");
    exec("INSERT INTO embeddings (email_id, model, dims, vector, created_at) VALUES "
         "('old', 'newer', 1, x'01', 20), ('new', 'older', 1, x'02', 10)");
    exec("INSERT INTO todo_emails (todo_id, email_id, role) VALUES ('t1', 'old', 'followup')");
    exec("INSERT INTO todo_analysis_sources (email_id, content_hash) VALUES ('old', 'hash')");
    exec("INSERT INTO event_email_links (event_id, email_id, event_title, created_at, updated_at) VALUES "
         "('ev', 'old', 'Old title', 5, 30), ('ev', 'new', 'New title', 10, 20)");
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) VALUES "
         "('r1', 'note', 'n1', 'email', 'old')");
    exec("INSERT INTO outgoing_messages (operation_id, reference_item_id, sent_item_id, created_at, updated_at) "
         "VALUES ('reply', 'old', NULL, 1, 1), ('sent', 'x', 'old', 1, 1)");
    exec("INSERT INTO spam_training (item_id, label, text, created_at) VALUES ('old', 'spam', 'text', 5)");
    exec("INSERT INTO action_training (item_id, label, text, created_at) VALUES "
         "('old', 'no_action', 'a', 5), ('new', 'action_required', 'b', 6)");
    exec("UPDATE emails SET change_key = 'ck-new' WHERE item_id = 'new'");

    migrate();
    const char *const stillNamingOld[] = {
        "SELECT COUNT(*) FROM email_tags WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM comments WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM todo_feedback WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM tag_feedback WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM absences WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM embeddings WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM todo_emails WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM todo_analysis_sources WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM event_email_links WHERE email_id = 'old'",
        "SELECT COUNT(*) FROM entity_references WHERE target_id = 'old'",
        "SELECT COUNT(*) FROM outgoing_messages WHERE reference_item_id = 'old' OR sent_item_id = 'old'",
        "SELECT COUNT(*) FROM spam_training WHERE item_id = 'old'",
        "SELECT COUNT(*) FROM action_training WHERE item_id = 'old'",
    };
    for (const char *query : stillNamingOld)
        EXPECT_EQ(count(query), 0) << query;

    EXPECT_EQ(table("SELECT tag, source FROM email_tags"), QStringLiteral("Mine|user"));
    EXPECT_EQ(table("SELECT kind FROM absences WHERE email_id = 'new' ORDER BY kind"),
              QStringLiteral("sick / vacation"));
    EXPECT_EQ(table("SELECT model, vector FROM embeddings WHERE email_id = 'new'"), QStringLiteral("newer|x'01'"));
    EXPECT_EQ(table("SELECT event_title, created_at, updated_at FROM event_email_links"),
              QStringLiteral("Old title|5|30"));
    EXPECT_EQ(table("SELECT operation_id, reference_item_id, reference_change_key, sent_item_id FROM "
                    "outgoing_messages ORDER BY operation_id"),
              QStringLiteral("reply|new|ck-new|NULL / sent|x||new"));
    EXPECT_EQ(table("SELECT content_hash FROM todo_analysis_sources WHERE email_id = 'new'"), QStringLiteral("hash"));
    EXPECT_EQ(table("SELECT spam_label, action_label, action_score FROM emails"),
              QStringLiteral("spam|action_required|1"));

    EXPECT_EQ(store->currentEmailId(QStringLiteral("old")), QStringLiteral("new"));
    EXPECT_EQ(store->setFlagged(QStringLiteral("old"), true), QStringLiteral("new"));
    EXPECT_EQ(value("SELECT is_flagged FROM emails WHERE item_id = 'new'"), QStringLiteral("1"));
}

struct AttachmentCase
{
    const char *name;
    const char *newIndexKey; // change key of the new message's index row
    const char *oldRows;     // VALUES of the old message's attachment rows
    const char *newRows;
    const char *expected; // id|email_id|local_folder_id afterwards
    qint64 indexRows;
};

TEST_F(IdentityMigrationTest, AFiledAttachmentKeepsItsFolderWhenOldAndNewPairUp)
{
    const AttachmentCase cases[] = {
        {"one pair", "ck-1", "('o1', 'old', 'Report.PDF ', 'application/pdf; name=x', 10, 'folder-1')",
         "('n1', 'new', 'report.pdf', 'application/pdf', 10, NULL)", "n1|new|folder-1", 1},
        {"two identical copies", "ck-1",
         "('o1', 'old', 'a.pdf', 'application/pdf', 10, 'folder-1'), ('o2', 'old', 'a.pdf', 'application/pdf', 10, NULL)",
         "('n1', 'new', 'a.pdf', 'application/pdf', 10, NULL), ('n2', 'new', 'a.pdf', 'application/pdf', 10, NULL)",
         "n1|new|NULL / n2|new|NULL", 1},
        {"stale new list", "ck-0", "('o1', 'old', 'a.pdf', 'application/pdf', 10, 'folder-1')",
         "('n1', 'new', 'a.pdf', 'application/pdf', 10, NULL)", "o1|new|folder-1", 0},
    };
    for (const AttachmentCase &c : cases) {
        SCOPED_TRACE(c.name);
        seedPair();
        exec("UPDATE emails SET has_attachments = 1");
        exec(QByteArray("INSERT INTO mail_attachments (id, email_id, name, content_type, size, local_folder_id) "
                        "VALUES ")
             + c.oldRows);
        exec(QByteArray("INSERT INTO mail_attachments (id, email_id, name, content_type, size, local_folder_id) "
                        "VALUES ")
             + c.newRows);
        exec("INSERT INTO mail_attachment_index (email_id, change_key, indexed_at) VALUES ('old', 'ck-1', 1), "
             "('new', ?, 1)",
             {QString::fromUtf8(c.newIndexKey)});
        migrate();
        EXPECT_EQ(table("SELECT id, email_id, local_folder_id FROM mail_attachments ORDER BY id"),
                  QString::fromUtf8(c.expected));
        EXPECT_EQ(count("SELECT COUNT(*) FROM mail_attachment_index"), c.indexRows);
    }
}

TEST_F(IdentityMigrationTest, AChainOfMovesResolvesToTheNewestIdentifier)
{
    migrate(QStringLiteral("old"), QStringLiteral("new"));
    clock->advance(std::chrono::minutes(1));
    addEmail(QStringLiteral("newest"), QStringLiteral("folder:projects"), QStringLiteral("<m@example.org>"));
    migrate(QStringLiteral("new"), QStringLiteral("newest"));

    EXPECT_EQ(table("SELECT obsolete_item_id, current_item_id FROM email_identity_aliases ORDER BY 1"),
              QStringLiteral("new|newest / old|newest"));
    EXPECT_EQ(store->currentEmailId(QStringLiteral("old")), QStringLiteral("newest"));
}

} // namespace
