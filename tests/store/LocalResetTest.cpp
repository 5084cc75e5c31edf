#include "MailRows.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

class LocalResetTest : public MailStoreTest
{
protected:
    void seedAccount()
    {
        insert({.id = "m1", .subject = "Budget", .conversationId = "c1"});
        MailRows::insertTag(*store, "m1", "Finance");
        store->blockSender(QStringLiteral("spam@example.org"), QString());
        MailRows::run(*store, "INSERT INTO todos (id, email_id, summary) VALUES ('t1', 'm1', 'Pay')");
        MailRows::run(*store, "INSERT INTO todo_columns (id, name) VALUES ('col', 'Doing')");
        MailRows::run(*store, "INSERT INTO people (id, name) VALUES ('p1', 'Ann')");
        MailRows::run(*store, "INSERT INTO person_addresses (address, person_id) VALUES ('ann@example.org', 'p1')");
        MailRows::run(*store, "INSERT INTO notes (id, week_start, text, position) VALUES ('n1', '2026-03-02', 'Plan', 0)");
        MailRows::run(*store, "INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) VALUES "
                              "('r1', 'note', 'n1', 'email', 'm1'), ('r2', 'note', 'n1', 'todo', 't1'), "
                              "('r3', 'note', 'n1', 'person', 'p1')");
        MailRows::run(*store, "INSERT INTO mail_folders (folder_id, display_name, updated_at) VALUES ('F1', 'Projects', 0)");
        MailRows::run(*store, "INSERT INTO event_reminder_overrides (event_id, lead_minutes, event_start) "
                              "VALUES ('ex:1', 10, 0)");
        MailRows::run(*store, "INSERT INTO sync_state (folder, state) VALUES ('inbox', 'cursor')");
        MailRows::run(*store, "INSERT INTO today_dismissed_todos (day, todo_id) VALUES ('2026-03-02', 't1')");
        MailRows::run(*store, "INSERT INTO daily_briefs (day, text, generated_at) VALUES ('2026-03-02', 'Brief', 0)");
        MailRows::run(*store, "INSERT INTO spam_training (item_id, label, text) VALUES ('m1', 'ham', 'Budget')");
        MailRows::run(*store, "INSERT INTO attachments (id, todo_id, kind, filename, rel_path) VALUES "
                              "('a1', 't1', 'copy', 'scan.pdf', 'dir1/scan.pdf'), "
                              "('a2', 't1', 'link', 'remote.pdf', NULL), "
                              "('a3', NULL, 'copy', 'old.pdf', 'dir3/old.pdf')");
        MailRows::run(*store, "INSERT INTO attachment_file_gc (rel_path, queued_at) VALUES ('dir3/old.pdf', 5)");
    }

    qint64 rows(const char *table)
    {
        return count(QByteArray("SELECT COUNT(*) FROM ") + table);
    }

    QString metadata(const char *key)
    {
        const EmailStore::Rows found =
            EmailStoreTestAccess::query(*store, "SELECT value FROM app_metadata WHERE key = ?", {key});
        return found.isEmpty() ? QStringLiteral("(none)")
                               : found.first().value(QStringLiteral("value")).textValue().value_or(QString());
    }

    void setOwner(bool finalized)
    {
        MailRows::run(*store, "INSERT INTO app_metadata (key, value) VALUES ('archive_owner_mailbox', 'me@lab.example')");
        if (finalized)
            MailRows::run(*store, "INSERT INTO app_metadata (key, value) VALUES ('archive_owner_finalized', '1')");
    }
};

TEST_F(LocalResetTest, MailAndWhatDerivesFromItGoWhileTheUsersRecordsStay)
{
    seedAccount();
    const auto spamRevision = [&] {
        return EmailStoreTestAccess::query(*store, "SELECT revision FROM classifier_training_state WHERE kind = 'spam'")
            .first()
            .value(QStringLiteral("revision"))
            .textValue();
    };
    const std::optional<QString> revisionBefore = spamRevision();

    store->resetAll(false);

    for (const char *emptied : {"emails", "todos", "email_tags", "blocked_senders", "sync_state", "spam_training",
                                "today_dismissed_todos", "daily_briefs", "attachments"})
        EXPECT_EQ(rows(emptied), 0) << emptied;
    for (const char *kept : {"people", "notes", "mail_folders", "event_reminder_overrides", "todo_columns"})
        EXPECT_EQ(rows(kept), 1) << kept;
    // The note loses its references to the message and the task, not to Ann.
    EXPECT_EQ(count("SELECT COUNT(*) FROM entity_references WHERE id = 'r3'"), 1);
    EXPECT_EQ(rows("entity_references"), 1);
    // Copies are queued once for removal after the commit; links have no file.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attachment_file_gc WHERE rel_path IN ('dir1/scan.pdf', 'dir3/old.pdf')"), 2);
    EXPECT_EQ(rows("attachment_file_gc"), 2);
    EXPECT_EQ(count("SELECT queued_at FROM attachment_file_gc WHERE rel_path = 'dir3/old.pdf'"), 5);
    // Emptying the training rows makes the classifier retrain.
    EXPECT_NE(spamRevision(), revisionBefore);
    // The full-text index follows the deleted rows.
    ASSERT_TRUE(store->acceleratedTextSearchAvailable());
    EXPECT_EQ(count("SELECT COUNT(*) FROM email_search WHERE email_search MATCH 'budget'"), 0);
}

struct OwnerCase
{
    const char *description;
    bool withMail;
    bool finalizedBefore;
    bool preserve;
    const char *ownerAfter;
    const char *finalizedAfter;
};

TEST_F(LocalResetTest, TheArchiveOwnerIsReleasedOnlyFromADatabaseThatNeverHeldAnything)
{
    const OwnerCase cases[] = {
        {"mail makes the owner final", true, false, false, "me@lab.example", "1"},
        {"empty and never final: released", false, false, false, "(none)", "(none)"},
        {"empty but preserved: made final", false, false, true, "me@lab.example", "1"},
        {"empty but already final: kept", false, true, false, "me@lab.example", "1"},
    };
    for (const OwnerCase &c : cases) {
        SCOPED_TRACE(c.description);
        MailRows::run(*store, "DELETE FROM app_metadata WHERE key LIKE 'archive_owner%'");
        setOwner(c.finalizedBefore);
        if (c.withMail)
            insert({.id = "m1"});
        store->resetAll(c.preserve);
        EXPECT_EQ(metadata("archive_owner_mailbox"), QString::fromUtf8(c.ownerAfter));
        EXPECT_EQ(metadata("archive_owner_finalized"), QString::fromUtf8(c.finalizedAfter));
    }
}

TEST_F(LocalResetTest, AFailureLeavesEveryTableAsItWas)
{
    seedAccount();
    setOwner(false);
    MailRows::run(*store, "CREATE TRIGGER keep_briefs BEFORE DELETE ON daily_briefs "
                          "BEGIN SELECT RAISE(ABORT, 'briefs are locked'); END");
    try {
        store->resetAll(false);
        ADD_FAILURE() << "the reset succeeded";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("briefs are locked"));
    }
    for (const char *table : {"emails", "todos", "email_tags", "blocked_senders", "daily_briefs"})
        EXPECT_EQ(rows(table), 1) << table;
    EXPECT_EQ(rows("attachments"), 3);
    EXPECT_EQ(rows("attachment_file_gc"), 1); // nothing queued
    EXPECT_EQ(metadata("archive_owner_finalized"), QStringLiteral("(none)"));
}

} // namespace
