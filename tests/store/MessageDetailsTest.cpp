#include "MailSyncFixture.h"

#include <gtest/gtest.h>

namespace {

class MessageDetailsTest : public MailSyncTest
{
protected:
    void SetUp() override
    {
        MailSyncTest::SetUp();
        addEmail(QStringLiteral("m"));
        exec("UPDATE emails SET body = 'Stored body', recipients = 'Bob', conversation_id = 'conv', "
             "internet_message_id = '<m@example.org>'");
        exec("INSERT INTO embeddings (email_id, model, dims, vector) VALUES ('m', 'model', 1, x'00')");
    }

    // "new" is the message's identifier since a move; "old" leads to it.
    void moveTo(const QString &newId)
    {
        exec("UPDATE emails SET item_id = ? WHERE item_id = 'm'", {newId});
        exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) "
             "VALUES ('m', ?, 1)",
             {newId});
    }

    static ItemDetails details(const QString &body, const QString &recipients = QStringLiteral("Carol"))
    {
        ItemDetails details;
        details.body = body;
        details.recipients = recipients;
        return details;
    }
};

TEST_F(MessageDetailsTest, MarksFollowAnAliasAndFailForAVanishedMessage)
{
    moveTo(QStringLiteral("moved"));
    store->setReadFlag(QStringLiteral("m"), true);
    EXPECT_EQ(store->setFlagged(QStringLiteral("m"), true), QStringLiteral("moved"));
    EXPECT_EQ(table("SELECT item_id, is_read, is_flagged, change_key FROM emails"), QStringLiteral("moved|1|1|ck-1"));

    for (const char *unknown : {"never-stored", ""}) {
        EXPECT_EQ(storeErrorOf([&] { store->setReadFlag(QString::fromUtf8(unknown), true); }),
                  QStringLiteral("Local database error: the message no longer exists"));
        EXPECT_EQ(storeErrorOf([&] { store->setFlagged(QString::fromUtf8(unknown), false); }),
                  QStringLiteral("Local database error: the message no longer exists"));
    }
}

TEST_F(MessageDetailsTest, AReadMarkStoresTheServersChangeKeyOnlyWhenGiven)
{
    const struct
    {
        std::optional<QString> changeKey;
        const char *stored;
    } cases[] = {{std::nullopt, "ck-1"}, {QString(), "ck-1"}, {QStringLiteral("ck-2"), "ck-2"}};
    for (const auto &c : cases) {
        store->setReadFlag(QStringLiteral("m"), false, c.changeKey);
        EXPECT_EQ(table("SELECT is_read, change_key FROM emails"), QStringLiteral("0|") + QString::fromUtf8(c.stored));
    }
    // The stored change key now matches the server's: an update with it
    // leaves the analysis alone.
    exec("UPDATE emails SET ai_status = 'processed'");
    store->applySyncPage({change(SyncChangeKind::update, QStringLiteral("m"), QStringLiteral("ck-2"))}, std::nullopt,
                         QStringLiteral("inbox"), false, QStringLiteral("s"), true);
    EXPECT_EQ(value("SELECT ai_status FROM emails"), QStringLiteral("processed"));
}

struct DetailsCase
{
    const char *name;
    const char *body;
    const char *expectedBody;
    qint64 embeddings;
};

TEST_F(MessageDetailsTest, DetailsKeepWhatTheServerLeftEmptyAndRecordTheFetch)
{
    const DetailsCase cases[] = {
        {"empty body", "", "Stored body", 1},
        {"same body", "Stored body", "Stored body", 1},
        {"changed body", "New body", "New body", 0},
    };
    for (const DetailsCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE emails SET body = 'Stored body', body_fetched_at = NULL, conversation_id_checked_at = NULL");
        exec("INSERT OR IGNORE INTO embeddings (email_id, model, dims, vector) VALUES ('m', 'model', 1, x'00')");
        clock->advance(std::chrono::minutes(1));
        store->setDetails(QStringLiteral("m"), details(QString::fromUtf8(c.body), QString()));
        EXPECT_EQ(table("SELECT body, recipients, conversation_id, internet_message_id, body_fetched_at, "
                        "conversation_id_checked_at FROM emails"),
                  QStringLiteral("%1||conv|<m@example.org>|%2|%2")
                      .arg(QString::fromUtf8(c.expectedBody))
                      .arg(now(), 0, 'g', 15));
        EXPECT_EQ(count("SELECT COUNT(*) FROM embeddings"), c.embeddings);
    }
    store->setDetails(QStringLiteral("unknown"), details(QStringLiteral("x")));
}

TEST_F(MessageDetailsTest, MessagesMissingABodyAreThoseNeverFetched)
{
    exec("DELETE FROM emails");
    const struct
    {
        const char *id;
        const char *receivedAt; // SQL expression
    } rows[] = {{"older", "1000"}, {"newer", "3000"}, {"undated", "NULL"}, {"before-cutoff", "500"}};
    for (const auto &row : rows) {
        addEmail(QString::fromUtf8(row.id));
        exec(QByteArray("UPDATE emails SET date_received = ") + row.receivedAt + " WHERE item_id = ?",
             {QString::fromUtf8(row.id)});
    }
    addEmail(QStringLiteral("fetched-empty"));
    store->setDetails(QStringLiteral("fetched-empty"), details(QString()));

    EXPECT_EQ(store->emailIdsMissingBodies(std::nullopt, 10),
              (QStringList{"newer", "older", "before-cutoff", "undated"}));
    EXPECT_EQ(store->emailIdsMissingBodies(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC), 10),
              (QStringList{"newer", "older"}));
    EXPECT_EQ(store->emailIdsMissingBodies(std::nullopt, 1), QStringList{QStringLiteral("newer")});
}

TEST_F(MessageDetailsTest, AnEmptyConversationLookupStillCountsAsDone)
{
    exec("DELETE FROM emails");
    for (const char *id : {"a", "b", "c"})
        addEmail(QString::fromUtf8(id));
    exec("UPDATE emails SET date_received = date_received + 10 WHERE item_id = 'c'");
    exec("UPDATE emails SET date_received = date_received + 5 WHERE item_id = 'a'");
    EXPECT_EQ(store->emailIdsMissingConversationMetadata(10), (QStringList{"c", "a", "b"}));

    store->setConversationMetadata({{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QStringLiteral("conv-b")},
                                    {QStringLiteral("unknown"), QStringLiteral("x")}});
    EXPECT_EQ(table("SELECT item_id, conversation_id, conversation_id_checked_at FROM emails ORDER BY item_id"),
              QStringLiteral("a||%1 / b|conv-b|%1 / c||NULL").arg(now(), 0, 'g', 15));
    EXPECT_EQ(store->emailIdsMissingConversationMetadata(10), QStringList{QStringLiteral("c")});
}

TEST_F(MessageDetailsTest, ACompleteAttachmentListReplacesTheStoredOneAndAPartialOneDoesNot)
{
    exec("UPDATE emails SET has_attachments = 1");
    exec("INSERT INTO mail_attachments (id, email_id, name, content_type, size, local_folder_id) VALUES "
         "('a-old', 'm', 'Plan.pdf', 'application/pdf', 10, 'filed'), ('gone', 'm', 'x.txt', 'text/plain', 1, NULL)");

    ItemDetails partial = details(QStringLiteral("Stored body"));
    partial.attachments = {EWSAttachmentInfo{QStringLiteral("a-new"), QStringLiteral("Plan.pdf"),
                                             QStringLiteral("application/pdf"), true, 10}};
    store->setDetails(QStringLiteral("m"), partial);
    EXPECT_EQ(table("SELECT id FROM mail_attachments ORDER BY id"), QStringLiteral("a-old / gone"));

    ItemDetails complete = partial;
    complete.attachmentMetadataIsComplete = true;
    store->setDetails(QStringLiteral("m"), complete);
    // The server renamed the attachment; the user's folder follows it.
    EXPECT_EQ(table("SELECT id, name, local_folder_id FROM mail_attachments"), QStringLiteral("a-new|Plan.pdf|filed"));
    EXPECT_EQ(table("SELECT email_id, change_key FROM mail_attachment_index"), QStringLiteral("m|ck-1"));
}

TEST_F(MessageDetailsTest, ABatchIsStoredWhollyOrNotAtAll)
{
    addEmail(QStringLiteral("second"));
    exec("CREATE TEMP TRIGGER fail BEFORE UPDATE ON emails WHEN NEW.item_id = 'second' "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    EXPECT_EQ(storeErrorOf([&] {
                  store->setDetailsBatch({{QStringLiteral("m"), details(QStringLiteral("First body"))},
                                          {QStringLiteral("second"), details(QStringLiteral("Second body"))}});
              }),
              QStringLiteral("Local database error: injected failure"));
    EXPECT_EQ(table("SELECT body, recipients, body_fetched_at FROM emails WHERE item_id = 'm'"),
              QStringLiteral("Stored body|Bob|NULL"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM embeddings"), 1);

    exec("DROP TRIGGER temp.fail");
    store->setDetailsBatch({{QStringLiteral("m"), details(QStringLiteral("First body"))},
                            {QStringLiteral("second"), details(QStringLiteral("Second body"))}});
    EXPECT_EQ(table("SELECT body FROM emails ORDER BY item_id"), QStringLiteral("First body / Second body"));
}

} // namespace
