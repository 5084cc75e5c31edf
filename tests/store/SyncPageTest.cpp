#include "MailSyncFixture.h"

#include <gtest/gtest.h>

namespace {

using SyncPageKind = SyncChangeKind;

class SyncPageTest : public MailSyncTest
{
protected:
    EmailStore::SyncPageResult apply(const QList<SyncChange> &changes, const QString &folder = QStringLiteral("inbox"),
                                     const std::optional<QDateTime> &cutoff = std::nullopt, bool isOutgoing = false)
    {
        return store->applySyncPage(changes, cutoff, folder, isOutgoing, QStringLiteral("state"), true);
    }

    // A message as an earlier page stored it, with local state on it.
    void storeAnalysedMessage(const QString &itemId)
    {
        SyncChange first = change(SyncPageKind::create, itemId, QStringLiteral("ck-1"));
        first.conversationId = QStringLiteral("conv-1");
        first.internetMessageId = QStringLiteral("<m1@example.org>");
        first.quorvexOperationId = QStringLiteral("op-1");
        apply({first});
        exec("UPDATE emails SET ai_status = 'processed', body = 'Body text', recipients = 'Bob', is_flagged = 1, "
             "triage_status = 'later', spam_label = 'ham', action_label = 'no_action', ingested_at = 100 "
             "WHERE item_id = ?",
             {itemId});
        exec("INSERT INTO embeddings (email_id, model, dims, vector) VALUES (?, 'm', 1, x'00')", {itemId});
    }
};

struct FailureCase
{
    const char *name;
    const char *trigger;
};

// Whichever statement of a page fails, the page leaves nothing behind: the
// rows, the queued deletions and the state stay as the previous page left
// them, so the next synchronisation starts again from the previous state.
TEST_F(SyncPageTest, AFailureAnywhereInAPageLeavesThePreviousRowsAndState)
{
    const FailureCase cases[] = {
        {"message row", "CREATE TEMP TRIGGER fail BEFORE INSERT ON emails WHEN NEW.item_id = 'poison' "
                        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"},
        {"queued deletion", "CREATE TEMP TRIGGER fail BEFORE INSERT ON pending_sync_deletes "
                            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"},
        {"sync state", "CREATE TEMP TRIGGER fail BEFORE UPDATE ON sync_state "
                       "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM emails");
        exec("DELETE FROM pending_sync_deletes");
        SyncChange kept = change(SyncPageKind::create, QStringLiteral("kept"));
        store->applySyncPage({change(SyncPageKind::create, QStringLiteral("old")), kept}, std::nullopt,
                             QStringLiteral("inbox"), false, QStringLiteral("s1"), true);
        const QString before = table("SELECT item_id, subject, change_key FROM emails ORDER BY item_id");

        exec(c.trigger);
        SyncChange renamed = change(SyncPageKind::update, QStringLiteral("kept"), QStringLiteral("ck-2"));
        renamed.subject = QStringLiteral("Renamed");
        const QList<SyncChange> page{change(SyncPageKind::create, QStringLiteral("new")), renamed,
                                     change(SyncPageKind::delete_, QStringLiteral("old")),
                                     change(SyncPageKind::create, QStringLiteral("poison"))};
        EXPECT_EQ(storeErrorOf([&] {
                      store->applySyncPage(page, std::nullopt, QStringLiteral("inbox"), false, QStringLiteral("s2"),
                                           true);
                  }),
                  QStringLiteral("Local database error: injected failure"));
        exec("DROP TRIGGER temp.fail");

        EXPECT_EQ(table("SELECT item_id, subject, change_key FROM emails ORDER BY item_id"), before);
        EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), 0);
        EXPECT_EQ(store->syncState(QStringLiteral("inbox")), QStringLiteral("s1"));
    }
}

TEST_F(SyncPageTest, ThePageStateAdvancesOnlyWhenAsked)
{
    store->applySyncPage({change(SyncPageKind::create, QStringLiteral("a"))}, std::nullopt, QStringLiteral("inbox"), false,
                         QStringLiteral("s1"), true);
    store->applySyncPage({change(SyncPageKind::create, QStringLiteral("b"))}, std::nullopt, QStringLiteral("inbox"), false,
                         QStringLiteral("s2"), false);
    EXPECT_EQ(store->syncState(QStringLiteral("inbox")), QStringLiteral("s1"));
    EXPECT_EQ(store->syncState(QStringLiteral("sentitems")), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails"), 2);
    EXPECT_EQ(value("SELECT last_sync FROM sync_state WHERE folder = 'inbox'"), QString::number(now(), 'g', 15));
}

TEST_F(SyncPageTest, SavingAStateFinalizesARecordedArchiveOwnerOnly)
{
    apply({});
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_metadata WHERE key LIKE 'archive_owner%'"), 0);
    exec("INSERT INTO app_metadata (key, value) VALUES ('archive_owner_mailbox', 'me@example.org')");
    apply({});
    EXPECT_EQ(value("SELECT value FROM app_metadata WHERE key = 'archive_owner_finalized'"), QStringLiteral("1"));
}

struct SyncPageRevisionCase
{
    const char *name;
    const char *changeKey;
    const char *conversationId;
    const char *aiStatus;
    qint64 embeddings;
    bool checkedAtKept; // else: NULL, or now when the change brings a conversation
};

TEST_F(SyncPageTest, ANewRevisionReturnsTheMessageToAnalysisAndDropsItsEmbedding)
{
    const SyncPageRevisionCase cases[] = {
        {"same revision", "ck-1", "", "processed", 1, true},
        {"new revision", "ck-2", "", "pending", 0, false},
        {"new revision with conversation", "ck-2", "conv-2", "pending", 0, false},
    };
    for (const SyncPageRevisionCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM emails");
        exec("DELETE FROM embeddings");
        storeAnalysedMessage(QStringLiteral("m"));
        exec("UPDATE emails SET conversation_id_checked_at = 5");
        clock->advance(std::chrono::minutes(1));

        SyncChange update = change(SyncPageKind::update, QStringLiteral("m"), QString::fromUtf8(c.changeKey));
        update.conversationId = QString::fromUtf8(c.conversationId);
        const EmailStore::SyncPageResult result = apply({update});
        EXPECT_EQ(result.changed, QStringList{QStringLiteral("m")});
        EXPECT_TRUE(result.created.isEmpty());
        EXPECT_EQ(value("SELECT ai_status FROM emails"), QString::fromUtf8(c.aiStatus));
        EXPECT_EQ(count("SELECT COUNT(*) FROM embeddings"), c.embeddings);
        const QString expectedCheck = c.checkedAtKept ? QStringLiteral("5")
            : *c.conversationId                       ? QString::number(now(), 'g', 15)
                                                      : QStringLiteral("NULL");
        EXPECT_EQ(value("SELECT conversation_id_checked_at FROM emails"), expectedCheck);
    }
}

TEST_F(SyncPageTest, ASynchronisedUpdateTakesOnlyTheServersViewOfTheMessage)
{
    storeAnalysedMessage(QStringLiteral("m"));
    SyncChange update = change(SyncPageKind::update, QStringLiteral("m"), QStringLiteral("ck-2"));
    update.subject = QStringLiteral("Quarterly figures");
    update.fromEmail = QStringLiteral("bob@example.org");
    update.isRead = true;
    update.hasAttachments = true;
    apply({update}, QStringLiteral("folder:archive"));

    // Empty identifiers keep the stored ones; the local columns stay.
    EXPECT_EQ(table("SELECT subject, from_email, is_read, has_attachments, folder, conversation_id, "
                    "internet_message_id, quorvex_operation_id FROM emails"),
              QStringLiteral("Quarterly figures|bob@example.org|1|1|folder:archive|conv-1|<m1@example.org>|op-1"));
    EXPECT_EQ(table("SELECT body, recipients, is_flagged, triage_status, spam_label, action_label, ingested_at "
                    "FROM emails"),
              QStringLiteral("Body text|Bob|1|later|ham|no_action|100"));

    SyncChange renamed = update;
    renamed.conversationId = QStringLiteral("conv-9");
    renamed.internetMessageId = QStringLiteral("<m9@example.org>");
    renamed.quorvexOperationId = QStringLiteral("op-9");
    apply({renamed});
    EXPECT_EQ(table("SELECT conversation_id, internet_message_id, quorvex_operation_id FROM emails"),
              QStringLiteral("conv-9|<m9@example.org>|op-9"));

    if (store->acceleratedTextSearchAvailable()) {
        // The full-text index follows the new subject, and still holds the body.
        EXPECT_EQ(count("SELECT COUNT(*) FROM email_search WHERE email_search MATCH 'Quarterly'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM email_search WHERE email_search MATCH '\"Subject of\"'"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM email_search WHERE email_search MATCH '\"Body text\"'"), 1);
    }
}

TEST_F(SyncPageTest, OutgoingPagesDateMailBySentTimeAndMarkTheirOutgoingRowSent)
{
    const QDateTime sent(QDate(2026, 2, 27), QTime(7, 30), Qt::UTC);
    SyncChange withSentTime = change(SyncPageKind::create, QStringLiteral("s1"));
    withSentTime.dateSent = sent;
    withSentTime.quorvexOperationId = QStringLiteral("op-1");
    exec("INSERT INTO outgoing_messages (operation_id, reference_item_id, status, created_at, updated_at) "
         "VALUES ('op-1', 'ref', 'sending', 1, 1)");
    store->applySyncPage({withSentTime, change(SyncPageKind::create, QStringLiteral("s2"))}, std::nullopt,
                         QStringLiteral("sentitems"), true, QStringLiteral("state"), true);

    EXPECT_EQ(table("SELECT item_id, date_received, is_outgoing FROM emails ORDER BY item_id"),
              QStringLiteral("s1|%1|1 / s2|%2|1")
                  .arg(seconds(sent), 0, 'g', 15)
                  .arg(seconds(QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)), 0, 'g', 15));
    EXPECT_EQ(table("SELECT status, sent_item_id FROM outgoing_messages"), QStringLiteral("sent|s1"));
}

TEST_F(SyncPageTest, TheCutoffSkipsOnlyOlderWrites)
{
    storeAnalysedMessage(QStringLiteral("old-read"));
    addEmail(QStringLiteral("gone"));
    const QDateTime cutoff(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC);
    SyncChange tooOld = change(SyncPageKind::create, QStringLiteral("too-old"));
    tooOld.dateReceived = cutoff.addSecs(-1);
    SyncChange undated = change(SyncPageKind::create, QStringLiteral("undated"));
    undated.dateReceived.reset();
    SyncChange read = change(SyncPageKind::readFlagChange, QStringLiteral("old-read"));
    read.isRead = true;
    read.dateReceived = cutoff.addDays(-30);

    const EmailStore::SyncPageResult result =
        apply({tooOld, undated, read, change(SyncPageKind::delete_, QStringLiteral("gone"))}, QStringLiteral("inbox"), cutoff);
    EXPECT_EQ(result, (EmailStore::SyncPageResult{{QStringLiteral("undated")}, {QStringLiteral("undated")},
                                                  {QStringLiteral("gone")}}));
    EXPECT_EQ(table("SELECT item_id, date_received, is_read FROM emails ORDER BY item_id"),
              QStringLiteral("gone|%1|0 / old-read|%2|1 / undated|NULL|0")
                  .arg(now() - 86400, 0, 'g', 15)
                  .arg(seconds(QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)), 0, 'g', 15));
    EXPECT_EQ(value("SELECT item_id FROM pending_sync_deletes"), QStringLiteral("gone"));
}

TEST_F(SyncPageTest, OnlyNewMessagesCountAsCreated)
{
    addEmail(QStringLiteral("known"));
    const EmailStore::SyncPageResult result =
        apply({change(SyncPageKind::upsert, QStringLiteral("known")), change(SyncPageKind::upsert, QStringLiteral("fresh")),
               change(SyncPageKind::update, QStringLiteral("unseen")), change(SyncPageKind::create, QStringLiteral("new")),
               change(SyncPageKind::upsert, QStringLiteral("fresh"))});
    EXPECT_EQ(result.changed, (QStringList{"known", "fresh", "unseen", "new", "fresh"}));
    EXPECT_EQ(result.created, (QStringList{"fresh", "new"}));
}

TEST_F(SyncPageTest, DeletionsAreQueuedFromTheRowOnlyWhileItIsInTheReportingFolder)
{
    addEmail(QStringLiteral("in-inbox"), QString(), QStringLiteral("<a@example.org>"));
    EmailStore::SyncPageResult result =
        apply({change(SyncPageKind::delete_, QStringLiteral("in-inbox"))}, QStringLiteral("folder:other"));
    EXPECT_EQ(result.deleted, QStringList{QStringLiteral("in-inbox")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), 0);

    apply({change(SyncPageKind::delete_, QStringLiteral("in-inbox"))});
    clock->advance(std::chrono::minutes(10));
    apply({change(SyncPageKind::delete_, QStringLiteral("in-inbox"))});
    EXPECT_EQ(table("SELECT item_id, folder, internet_message_id, subject, from_email, date_received, queued_at "
                    "FROM pending_sync_deletes"),
              QStringLiteral("in-inbox|inbox|<a@example.org>|Subject of in-inbox|ann@example.org|%1|%2")
                  .arg(now() - 600 - 86400, 0, 'g', 15)
                  .arg(now(), 0, 'g', 15));
    // Queued, not applied: the message is still there.
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails"), 1);
}

TEST_F(SyncPageTest, ASnapshotSettlesTheFoldersQueueAgainstTheServersList)
{
    for (const char *id : {"listed", "vanished", "queued-but-listed"})
        addEmail(QString::fromUtf8(id), QStringLiteral("folder:f"));
    addEmail(QStringLiteral("other-folder"));
    store->applySyncPage({change(SyncPageKind::delete_, QStringLiteral("queued-but-listed"))}, std::nullopt,
                         QStringLiteral("folder:f"), false, QStringLiteral("s1"), false);

    const QSet<QString> snapshot{QStringLiteral("listed"), QStringLiteral("queued-but-listed")};
    const EmailStore::SyncPageResult result = store->applySyncPage({}, std::nullopt, QStringLiteral("folder:f"), false,
                                                                   QStringLiteral("s2"), true, snapshot);
    EXPECT_EQ(result.deleted, QStringList{QStringLiteral("vanished")});
    EXPECT_EQ(table("SELECT item_id, folder FROM pending_sync_deletes"), QStringLiteral("vanished|folder:f"));

    const EmailStore::SyncPageResult emptied = store->applySyncPage(
        {}, std::nullopt, QStringLiteral("folder:f"), false, QStringLiteral("s3"), true, QSet<QString>());
    EXPECT_EQ(QSet<QString>(emptied.deleted.cbegin(), emptied.deleted.cend()),
              (QSet<QString>{"listed", "vanished", "queued-but-listed"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), 3);
}

TEST_F(SyncPageTest, AMessageWithoutAttachmentsLosesItsAttachmentRows)
{
    for (const char *id : {"none", "some"}) {
        addEmail(QString::fromUtf8(id));
        exec("INSERT INTO mail_attachments (id, email_id, name) VALUES (? || '-a', ?, 'a.pdf')",
             {QString::fromUtf8(id), QString::fromUtf8(id)});
        exec("INSERT INTO mail_attachment_index (email_id, change_key, indexed_at) VALUES (?, 'ck-1', 1)",
             {QString::fromUtf8(id)});
    }
    SyncChange some = change(SyncPageKind::update, QStringLiteral("some"));
    some.hasAttachments = true;
    apply({change(SyncPageKind::update, QStringLiteral("none")), some});
    EXPECT_EQ(table("SELECT email_id FROM mail_attachments"), QStringLiteral("some"));
    EXPECT_EQ(table("SELECT email_id FROM mail_attachment_index"), QStringLiteral("some"));
}

TEST_F(SyncPageTest, PruningSubfolderStatesKeepsEveryOtherKey)
{
    exec("INSERT INTO sync_state (folder, state) VALUES ('inbox', 's'), ('sentitems', 's'), ('folder:a', 's'), "
         "('folder:b', 's')");
    store->pruneSubfolderSyncStates({QStringLiteral("folder:b")});
    EXPECT_EQ(table("SELECT folder FROM sync_state ORDER BY folder"), QStringLiteral("folder:b / inbox / sentitems"));
    store->pruneSubfolderSyncStates({});
    EXPECT_EQ(table("SELECT folder FROM sync_state ORDER BY folder"), QStringLiteral("inbox / sentitems"));
    store->clearSyncStates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_state"), 0);
}

// Deleting a message throws away only what nobody but the analysis made.
TEST_F(SyncPageTest, DeletingAMessageKeepsEveryTaskTheUserTouched)
{
    addEmail(QStringLiteral("m"));
    exec("INSERT INTO todos (id, email_id, summary, status, user_modified) VALUES "
         "('untouched', 'm', 'a', 'open', 0), ('backlog', 'm', 'b', 'backlog', 0), "
         "('changed', 'm', 'c', 'open', 1), ('reminded', 'm', 'd', 'open', 0), ('commented', 'm', 'e', 'open', 0), "
         "('done', 'm', 'f', 'done', 0)");
    exec("UPDATE todos SET reminder_at = 1 WHERE id = 'reminded'");
    exec("INSERT INTO comments (email_id, todo_id, text) VALUES ('m', 'commented', 'on task'), "
         "('m', NULL, 'on message')");
    exec("INSERT INTO email_tags (email_id, tag) VALUES ('m', 'x')");
    exec("INSERT INTO embeddings (email_id, model, dims, vector) VALUES ('m', 'm', 1, x'00')");
    exec("INSERT INTO mail_attachments (id, email_id) VALUES ('a', 'm')");
    exec("INSERT INTO mail_attachment_index (email_id, change_key, indexed_at) VALUES ('m', 'ck-1', 1)");
    exec("INSERT INTO event_email_links (event_id, email_id, created_at, updated_at) VALUES ('ev', 'm', 1, 1)");
    apply({change(SyncPageKind::delete_, QStringLiteral("m"))});

    store->deleteEmail(QStringLiteral("m"));
    EXPECT_EQ(table("SELECT id, email_id FROM todos ORDER BY id"),
              QStringLiteral("changed|m / commented|m / done|m / reminded|m"));
    EXPECT_EQ(table("SELECT text FROM comments"), QStringLiteral("on task"));
    for (const char *query : {"SELECT COUNT(*) FROM emails", "SELECT COUNT(*) FROM email_tags",
                              "SELECT COUNT(*) FROM embeddings", "SELECT COUNT(*) FROM mail_attachments",
                              "SELECT COUNT(*) FROM mail_attachment_index", "SELECT COUNT(*) FROM event_email_links",
                              "SELECT COUNT(*) FROM pending_sync_deletes"})
        EXPECT_EQ(count(query), 0) << query;
}

} // namespace
