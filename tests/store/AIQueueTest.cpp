#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class AIQueueTest : public TaskStoreTest
{
protected:
    // An incoming message from ann@example.org received `hoursAgo` before
    // now (undated without), in `status`, with change key "k" and body "b".
    void addMail(const QString &id, const QString &status, std::optional<int> hoursAgo,
                 const QString &assignments = QString())
    {
        QString set = QStringLiteral("ai_status = '%1', ai_error = 'boom', change_key = 'k', body = 'b', "
                                     "date_received = %2")
                          .arg(status, hoursAgo ? secs(defaultNow().addSecs(-3600 * *hoursAgo))
                                                : QStringLiteral("NULL"));
        if (!assignments.isEmpty())
            set += QStringLiteral(", ") + assignments;
        addEmail(id, QStringLiteral("ann@example.org"), set);
    }
    void blockSpam() { exec(QStringLiteral("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')")); }

    static QDateTime cutoff() { return defaultNow().addDays(-7); }
    static std::string idsOf(const QList<Email> &emails)
    {
        QStringList ids;
        for (const Email &email : emails)
            ids << email.id;
        return ids.join(QLatin1Char(' ')).toStdString();
    }
    // Messages in "pending" without an error, by identifier.
    std::string queued()
    {
        QStringList ids;
        for (const QStringList &row : db->rows("SELECT item_id FROM emails WHERE ai_status = 'pending' "
                                               "AND ai_error IS NULL ORDER BY item_id"))
            ids << row.first();
        return ids.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(AIQueueTest, PendingEmailsAreTheNewestWaitingRows)
{
    addMail(QStringLiteral("w1"), QStringLiteral("pending"), 24);
    addMail(QStringLiteral("w2"), QStringLiteral("pending"), 48);
    addMail(QStringLiteral("w3"), QStringLiteral("pending"), 72);
    addMail(QStringLiteral("undated"), QStringLiteral("pending"), std::nullopt);
    addMail(QStringLiteral("old"), QStringLiteral("pending"), 24 * 10);
    addMail(QStringLiteral("out"), QStringLiteral("pending"), 1, QStringLiteral("is_outgoing = 1"));
    addMail(QStringLiteral("blk"), QStringLiteral("pending"), 1, QStringLiteral("from_email = 'Spam@Example.org'"));
    addMail(QStringLiteral("f1"), QStringLiteral("failed"), 36);
    addMail(QStringLiteral("done"), QStringLiteral("processed"), 1);
    blockSpam();

    struct Case
    {
        bool includeFailed;
        qint64 limit;
        std::optional<QDateTime> since;
        const char *expected;
    };
    const Case cases[] = {
        {false, 2, cutoff(), "w1 w2"},
        {false, 10, cutoff(), "w1 w2 w3"},
        {false, 10, std::nullopt, "w1 w2 w3 old undated"},
        {true, 10, cutoff(), "w1 f1 w2 w3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.includeFailed) + " " + std::to_string(c.limit));
        const QList<Email> emails = store->pendingEmails(c.includeFailed, c.limit, c.since);
        EXPECT_EQ(idsOf(emails), c.expected);
        for (const Email &email : emails)
            EXPECT_TRUE(email.tags.isEmpty());
    }
}

TEST_F(AIQueueTest, RevalidationKeepsOnlyUnchangedWaitingMembersAsStoredNow)
{
    const QStringList ids{QStringLiteral("keep2"), QStringLiteral("body"), QStringLiteral("key"),
                          QStringLiteral("processed"), QStringLiteral("failed"), QStringLiteral("moved"),
                          QStringLiteral("blocked"), QStringLiteral("gone"), QStringLiteral("keep")};
    for (const QString &id : ids)
        addMail(id, QStringLiteral("pending"), 1);
    exec(QStringLiteral("INSERT INTO email_tags (email_id, tag, source) VALUES ('keep', 'Work', 'user')"));
    // The batch in the order of `ids`, which the result must keep.
    const QList<Email> taken = store->pendingEmails(false, 100, cutoff());
    QList<Email> batch;
    for (const QString &id : ids) {
        for (const Email &email : taken) {
            if (email.id == id)
                batch.append(email);
        }
    }
    ASSERT_EQ(batch.size(), ids.size());

    exec(QStringLiteral("UPDATE emails SET subject = 'Renamed' WHERE item_id = 'keep'; "
                        "UPDATE emails SET body = 'b2' WHERE item_id = 'body'; "
                        "UPDATE emails SET change_key = 'k2' WHERE item_id = 'key'; "
                        "UPDATE emails SET ai_status = 'processed' WHERE item_id = 'processed'; "
                        "UPDATE emails SET ai_status = 'failed' WHERE item_id = 'failed'; "
                        "UPDATE emails SET date_received = %1 WHERE item_id = 'moved'; "
                        "UPDATE emails SET from_email = 'spam@example.org' WHERE item_id = 'blocked'; "
                        "DELETE FROM emails WHERE item_id = 'gone'")
             .arg(secs(cutoff().addSecs(-1))));
    blockSpam();

    const QList<Email> fresh = store->revalidatedPendingAIEmails(batch, cutoff());
    EXPECT_EQ(idsOf(fresh), "keep2 keep");
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_EQ(fresh[1].subject, QStringLiteral("Renamed"));
    EXPECT_TRUE(fresh[1].tags.isEmpty());

    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_TRUE(store->revalidatedPendingAIEmails({}, cutoff()).isEmpty());
    EXPECT_EQ(log.size(), 0);
}

TEST_F(AIQueueTest, RevalidationReadsFiveHundredIdentifiersPerStatement)
{
    addMail(QStringLiteral("m1"), QStringLiteral("pending"), 1);
    QList<Email> batch = store->pendingEmails(false, 1, cutoff());
    ASSERT_EQ(batch.size(), 1);
    for (int i = 0; i < 1000; ++i) {
        Email unknown = batch.first();
        unknown.id = QStringLiteral("unknown%1").arg(i);
        batch.append(unknown);
    }
    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_EQ(idsOf(store->revalidatedPendingAIEmails(batch, cutoff())), "m1");
    EXPECT_EQ(log.countContaining(QStringLiteral("SELECT * FROM emails WHERE item_id IN")), 3);
}

TEST_F(AIQueueTest, PendingWorkIsAskedOncePerIdentifierInChunks)
{
    addMail(QStringLiteral("waiting"), QStringLiteral("pending"), 1);
    addMail(QStringLiteral("out"), QStringLiteral("pending"), 1, QStringLiteral("is_outgoing = 1"));
    addMail(QStringLiteral("blk"), QStringLiteral("pending"), 1, QStringLiteral("from_email = 'spam@example.org'"));
    addMail(QStringLiteral("done"), QStringLiteral("processed"), 1);
    addMail(QStringLiteral("undated"), QStringLiteral("pending"), std::nullopt);
    blockSpam();

    QStringList many;
    for (int i = 0; i < 1199; ++i)
        many << QStringLiteral("unknown%1").arg(i);
    EXPECT_TRUE(store->hasPendingAIWork(many + QStringList{QStringLiteral("waiting")}));
    EXPECT_FALSE(store->hasPendingAIWork(many + QStringList{QStringLiteral("out"), QStringLiteral("blk"),
                                                            QStringLiteral("done")}));
    EXPECT_TRUE(store->hasPendingAIWork({QStringLiteral("undated")})); // no window here

    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_FALSE(store->hasPendingAIWork({}));
    EXPECT_EQ(log.size(), 0);
    EXPECT_FALSE(store->hasPendingAIWork(QStringList(600, QStringLiteral("done"))));
    EXPECT_EQ(log.countContaining(QStringLiteral("SELECT 1 FROM emails WHERE item_id IN")), 1);
}

TEST_F(AIQueueTest, FailureIsRecordedOnlyForTheRevisionThatWasAnalysed)
{
    struct Case
    {
        const char *name;
        QString assignments;
        std::optional<QString> changeKey;
        std::optional<QString> body;
        bool recorded;
        const char *statusAfter;
    };
    const Case cases[] = {
        {"no expectations", QString(), std::nullopt, std::nullopt, true, "failed|timed out"},
        {"same revision", QString(), QStringLiteral("k"), QStringLiteral("b"), true, "failed|timed out"},
        {"body changed", QString(), QStringLiteral("k"), QStringLiteral("older body"), false, "pending|boom"},
        {"change key changed", QString(), QStringLiteral("k0"), std::nullopt, false, "pending|boom"},
        {"already processed", QStringLiteral("ai_status = 'processed'"), std::nullopt, std::nullopt, false,
         "processed|boom"},
        {"outgoing", QStringLiteral("is_outgoing = 1"), std::nullopt, std::nullopt, false, "pending|boom"},
        {"sender blocked", QStringLiteral("from_email = 'spam@example.org'"), std::nullopt, std::nullopt, false,
         "pending|boom"},
    };
    blockSpam();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails"));
        addMail(QStringLiteral("m"), QStringLiteral("pending"), 1, c.assignments);
        EXPECT_EQ(store->markFailed(QStringLiteral("m"), QStringLiteral("timed out"), c.changeKey, c.body), c.recorded);
        EXPECT_EQ(rows(QStringLiteral("SELECT ai_status, ai_error FROM emails")), c.statusAfter);
    }
}

TEST_F(AIQueueTest, MarkPendingQueuesListedIncomingMessagesFiveHundredPerStatement)
{
    addMail(QStringLiteral("m0001"), QStringLiteral("processed"), 1);
    addMail(QStringLiteral("m0500"), QStringLiteral("failed"), std::nullopt,
            QStringLiteral("from_email = 'spam@example.org'"));
    addMail(QStringLiteral("m1001"), QStringLiteral("failed"), 24 * 400);
    addMail(QStringLiteral("m0002"), QStringLiteral("failed"), 1, QStringLiteral("is_outgoing = 1"));
    addMail(QStringLiteral("unlisted"), QStringLiteral("failed"), 1);
    blockSpam();
    QStringList ids;
    for (int i = 1; i <= 1001; ++i)
        ids << QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));

    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->markPending(ids);
    EXPECT_EQ(log.countContaining(QStringLiteral("UPDATE emails SET ai_status = 'pending'")), 3);
    EXPECT_EQ(queued(), "m0001 m0500 m1001");

    store->markPending({});
    EXPECT_EQ(log.size(), 3);
}

TEST_F(AIQueueTest, QueueAgainOperationsTouchTheirOwnRows)
{
    struct Case
    {
        const char *name;
        std::function<void(EmailStore &)> operation;
        const char *queued;
    };
    const Case cases[] = {
        {"failed inside the window", [](EmailStore &s) { s.requeueFailedAIEmails(cutoff()); }, "inb sub"},
        {"everything", [](EmailStore &s) { s.markAllPending(std::nullopt); },
         "blk inb inbx old out sub undated"},
        {"everything inside the window", [](EmailStore &s) { s.markAllPending(cutoff()); }, "blk inb inbx out sub"},
        {"the inbox, NULL included",
         [](EmailStore &s) { s.markPendingInFolders({QStringLiteral("inbox")}, cutoff()); }, "blk inb inbx"},
        {"two folders",
         [](EmailStore &s) {
             s.markPendingInFolders({QStringLiteral("folder:x"), QStringLiteral("sentitems")}, cutoff());
         },
         "sub"},
        {"no folders", [](EmailStore &s) { s.markPendingInFolders({}, cutoff()); }, ""},
        {"all but the inbox",
         [](EmailStore &s) { s.markPendingExcludingFolders({QStringLiteral("inbox")}, cutoff()); }, "sub"},
        {"excluding no folder", [](EmailStore &s) { s.markPendingExcludingFolders({}, cutoff()); },
         "blk inb inbx out sub"},
    };
    blockSpam();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails"));
        addMail(QStringLiteral("inb"), QStringLiteral("failed"), 1);
        addMail(QStringLiteral("inbx"), QStringLiteral("processed"), 1, QStringLiteral("folder = 'inbox'"));
        addMail(QStringLiteral("sub"), QStringLiteral("failed"), 1, QStringLiteral("folder = 'folder:x'"));
        addMail(QStringLiteral("old"), QStringLiteral("failed"), 24 * 8);
        addMail(QStringLiteral("out"), QStringLiteral("failed"), 1,
                QStringLiteral("is_outgoing = 1, folder = 'sentitems'"));
        addMail(QStringLiteral("blk"), QStringLiteral("failed"), 1, QStringLiteral("from_email = 'spam@example.org'"));
        addMail(QStringLiteral("undated"), QStringLiteral("failed"), std::nullopt);
        c.operation(*store);
        EXPECT_EQ(queued(), c.queued);
    }
}

} // namespace
