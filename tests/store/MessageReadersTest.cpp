#include "MailSyncFixture.h"
#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class MessageReadersTest : public MailSyncTest
{
protected:
    static QStringList ids(const QList<Email> &emails)
    {
        QStringList result;
        for (const Email &email : emails)
            result << email.id;
        return result;
    }

    Email only(const QString &itemId)
    {
        const QList<Email> found = store->emails({itemId});
        EXPECT_EQ(found.size(), 1);
        return found.value(0);
    }
};

struct CellCase
{
    const char *name;
    const char *assignment; // SET clause applied to the stored row
    std::function<void(const Email &)> check;
};

// A cell of the wrong kind, or NULL, reads as the field's default and never
// fails the reader.
TEST_F(MessageReadersTest, BadCellsReadAsTheFieldsDefault)
{
    const CellCase cases[] = {
        {"null folder", "folder = NULL", [](const Email &e) { EXPECT_EQ(e.folder, QStringLiteral("inbox")); }},
        {"unknown analysis state", "ai_status = 'done'",
         [](const Email &e) { EXPECT_EQ(e.aiStatus, AIStatus::pending); }},
        {"read flag as real", "is_read = 1.5", [](const Email &e) { EXPECT_TRUE(e.isRead); }},
        {"read flag as text", "is_read = 'yes'", [](const Email &e) { EXPECT_FALSE(e.isRead); }},
        {"flag as fraction", "is_flagged = 0.5", [](const Email &e) { EXPECT_FALSE(e.isFlagged); }},
        {"whole-second date", "date_received = 1700000000",
         [](const Email &e) { EXPECT_EQ(e.dateReceived, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)); }},
        {"date as text", "date_received = 'yesterday'", [](const Email &e) { EXPECT_FALSE(e.dateReceived); }},
        {"score as integer", "spam_score = 1", [](const Email &e) { EXPECT_EQ(e.spamScore, 1.0); }},
        {"score as text", "action_score = 'high'", [](const Email &e) { EXPECT_FALSE(e.actionScore); }},
        {"subject as blob", "subject = x'41'", [](const Email &e) { EXPECT_EQ(e.subject, QString()); }},
        {"labels", "spam_label = 'ham', action_label = 'action_required', triage_status = 'later', "
                   "todo_detection = 'possible'",
         [](const Email &e) {
             EXPECT_EQ(e.spamLabel, SpamLabel::ham);
             EXPECT_EQ(e.actionLabel, ActionLabel::actionRequired);
             EXPECT_EQ(e.triageStatus, TriageStatus::later);
             EXPECT_EQ(e.todoDetection, TodoDetection::possible);
         }},
        {"labels in another case", "spam_label = 'SPAM', action_label = 'Action_Required', triage_status = 'Later'",
         [](const Email &e) {
             EXPECT_FALSE(e.spamLabel);
             EXPECT_FALSE(e.actionLabel);
             EXPECT_FALSE(e.triageStatus);
         }},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM emails");
        addEmail(QStringLiteral("m"), QStringLiteral("folder:x"));
        exec(QByteArray("UPDATE emails SET ") + c.assignment);
        c.check(only(QStringLiteral("m")));
    }
}

TEST_F(MessageReadersTest, LargeListsAreReadInChunksAndSortedNewestFirstAcrossThem)
{
    QStringList requested;
    exec("BEGIN");
    for (int i = 0; i < 1200; ++i) {
        const QString id = QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));
        requested << id;
        addEmail(id);
        // Later identifiers are older, so the newest sit in the last chunk.
        exec("UPDATE emails SET date_received = ? WHERE item_id = ?", {2000000.0 - i, id});
    }
    exec("UPDATE emails SET date_received = NULL WHERE item_id = 'm0000'");
    exec("INSERT INTO email_tags (email_id, tag) VALUES ('m1100', 'late')");
    exec("COMMIT");
    // The last chunk is the newest: put it first in the request.
    std::reverse(requested.begin(), requested.end());

    StatementLog log(EmailStoreTestAccess::connection(*store));
    const QList<Email> found = store->emails(requested);
    EXPECT_EQ(log.countContaining(QStringLiteral("SELECT * FROM emails")), 3);
    EXPECT_EQ(log.countContaining(QStringLiteral("FROM email_tags")), 3);
    ASSERT_EQ(found.size(), 1200);
    EXPECT_EQ(found.first().id, QStringLiteral("m0001"));
    EXPECT_EQ(found.at(1098).id, QStringLiteral("m1099"));
    EXPECT_EQ(found.at(1099).tags, QStringList{QStringLiteral("late")});
    EXPECT_EQ(found.last().id, QStringLiteral("m0000"));
    EXPECT_TRUE(store->emails({}).isEmpty());
}

TEST_F(MessageReadersTest, TagsListUserDecisionsFirstThenByConfidence)
{
    addEmail(QStringLiteral("m"));
    exec("INSERT INTO email_tags (email_id, tag, source, confidence, created_at) VALUES "
         "('m', 'unsure', 'ai', NULL, 1), ('m', 'low', 'ai', 0.4, 2), ('m', 'high', 'ai', 0.9, 3), "
         "('m', 'mine', 'user', NULL, 4), ('m', 'rule', 'rule', NULL, 0), ('m', 'dropped', 'removed', 1.0, 5)");
    EXPECT_EQ(only(QStringLiteral("m")).tags, (QStringList{"mine", "high", "low", "rule", "unsure"}));
}

TEST_F(MessageReadersTest, MailOfABlockedSenderIsNotHandedOut)
{
    addEmail(QStringLiteral("blocked"));
    addEmail(QStringLiteral("welcome"));
    exec("UPDATE emails SET from_email = 'Spam@Example.org' WHERE item_id = 'blocked'");
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org'), (NULL)");
    EXPECT_EQ(ids(store->emails({QStringLiteral("blocked"), QStringLiteral("welcome")})),
              QStringList{QStringLiteral("welcome")});
    // Resolution for a write is not a reader: it still finds the message.
    EXPECT_EQ(store->currentEmailId(QStringLiteral("blocked")), QStringLiteral("blocked"));
}

TEST_F(MessageReadersTest, AnOldIdentifierResolvesWhileItsTargetExists)
{
    addEmail(QStringLiteral("new"), QString(), QStringLiteral("<m@example.org>"));
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) VALUES "
         "('old', 'new', 1), ('older', 'new', 1)");

    EXPECT_EQ(store->currentEmailId(QStringLiteral("old")), QStringLiteral("new"));
    EXPECT_EQ(store->emailResolvingIdentity(QStringLiteral("old"))->id, QStringLiteral("new"));
    EXPECT_EQ(ids(store->emailsResolvingIdentities({"old", "new", "older", "unknown"})),
              QStringList{QStringLiteral("new")});

    store->deleteEmail(QStringLiteral("new"));
    EXPECT_EQ(store->currentEmailId(QStringLiteral("old")), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM email_identity_aliases"), 0);
}

struct MessageIdCase
{
    const char *name;
    const char *messageId;
    std::optional<QString> expected;
};

TEST_F(MessageReadersTest, AMessageIdLeadsToAMessageOnlyWhenExactlyOneCarriesIt)
{
    addEmail(QStringLiteral("single"), QString(), QStringLiteral("<one@example.org>"));
    addEmail(QStringLiteral("twin-1"), QString(), QStringLiteral("<two@example.org>"));
    addEmail(QStringLiteral("twin-2"), QStringLiteral("folder:x"), QStringLiteral("<two@example.org>"));
    addEmail(QStringLiteral("blank"), QString(), QStringLiteral("  "));
    const MessageIdCase cases[] = {
        {"unique", "<one@example.org>", QStringLiteral("single")},
        {"shared by two", "<two@example.org>", std::nullopt},
        {"only spaces", "  ", std::nullopt},
        {"unknown", "<none@example.org>", std::nullopt},
    };
    for (const MessageIdCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->currentEmailId(QStringLiteral("gone"), QString::fromUtf8(c.messageId)), c.expected);
        const std::optional<Email> email =
            store->emailResolvingIdentity(QStringLiteral("gone"), QString::fromUtf8(c.messageId));
        EXPECT_EQ(email ? std::optional<QString>(email->id) : std::nullopt, c.expected);
    }
}

} // namespace
