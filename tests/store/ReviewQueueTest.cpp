#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

const double kThreshold = 0.8;

class ReviewQueueTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        since = local(2026, 3, 1);
    }

    QStringList queue(const std::optional<QStringList> &folders = std::nullopt, bool includeSnoozed = false,
                      const QStringList &excluded = {"Admin"})
    {
        QStringList ids;
        for (const Email &mail : store->reviewQueue(since, kThreshold, folders, excluded, includeSnoozed, 200))
            ids << mail.id;
        return ids;
    }
    EmailStore::ReviewQueueCounts counts(const std::optional<QStringList> &folders = std::nullopt)
    {
        return store->reviewQueueCounts(since, kThreshold, folders, {"Admin"});
    }

    QDateTime since;
};

TEST_F(ReviewQueueTest, FolderRestrictionNoneEmptyOrListed)
{
    addEmail("inboxNull");
    addEmail("inbox", "ann@example.org", "folder = 'inbox'");
    addEmail("sub", "ann@example.org", "folder = 'folder:abc'");
    addEmail("sent", "me@example.org", "is_outgoing = 1");
    addEmail("old", "ann@example.org", QStringLiteral("date_received = %1").arg(secs(local(2026, 2, 1))));
    addEmail("undated", "ann@example.org", "date_received = NULL");

    QStringList all = queue();
    all.sort();
    EXPECT_EQ(all, (QStringList{"inbox", "inboxNull", "sub"}));
    EXPECT_TRUE(queue(QStringList{}).isEmpty());
    EXPECT_EQ(counts(QStringList{}), (EmailStore::ReviewQueueCounts{0, 0}));
    QStringList inbox = queue(QStringList{"inbox"});
    inbox.sort();
    EXPECT_EQ(inbox, (QStringList{"inbox", "inboxNull"}));
    EXPECT_EQ(store->reviewQueueFolderCounts(since, kThreshold, std::nullopt, {}, false),
              (QHash<QString, qint64>{{"inbox", 2}, {"folder:abc", 1}}));
}

TEST_F(ReviewQueueTest, SpamLabelsAndScoresAgainstTheThreshold)
{
    struct Case
    {
        const char *id;
        const char *assignments;
        bool listed;
    };
    const Case cases[] = {
        {"hamHighScore", "spam_label = 'ham', spam_score = 0.99", true},
        {"spamLowScore", "spam_label = 'spam', spam_score = 0.1", false},
        {"atThreshold", "spam_score = 0.8", false},
        {"belowThreshold", "spam_score = 0.79", true},
        {"unscored", "spam_score = NULL", true},
    };
    for (const Case &c : cases)
        addEmail(c.id, "ann@example.org", c.assignments);
    const QStringList listed = queue();
    for (const Case &c : cases)
        EXPECT_EQ(listed.contains(c.id), c.listed) << c.id;
}

TEST_F(ReviewQueueTest, OnlyUntouchedUnsureSuggestionsKeepAMailInReview)
{
    struct Case
    {
        const char *id;
        const char *task; // assignments of the mail's task, or "" for none
        bool listed;
    };
    const Case cases[] = {
        {"noTask", nullptr, true},
        {"unsure", "detection = 'todo', confidence = 0.59", true},
        {"possible", "detection = 'possible', confidence = 0.99", true},
        {"accepted", "detection = 'todo', confidence = 0.6", false},
        {"edited", "confidence = 0.1, user_modified = 1", false},
        {"parked", "confidence = 0.1, status = 'backlog'", false},
    };
    for (const Case &c : cases) {
        addEmail(c.id);
        if (c.task)
            addTodo(QStringLiteral("t-%1").arg(c.id), c.id, c.task);
    }
    const QStringList listed = queue();
    for (const Case &c : cases)
        EXPECT_EQ(listed.contains(c.id), c.listed) << c.id;
}

TEST_F(ReviewQueueTest, FollowUpsLeaveTheQueueUnlessTheyAnchorASuggestion)
{
    addEmail("anchor");
    addEmail("followUp");
    addEmail("followUpWithSuggestion");
    addTodo("task", "anchor", "confidence = 0.1");
    addTodo("own", "followUpWithSuggestion", "confidence = 0.1");
    exec("INSERT INTO todo_emails (todo_id, email_id) VALUES ('task', 'followUp'), ('task', 'followUpWithSuggestion')");
    QStringList listed = queue();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"anchor", "followUpWithSuggestion"}));
}

TEST_F(ReviewQueueTest, ExcludedTagsIgnoreCaseButNotTombstones)
{
    addEmail("tagged");
    addEmail("tombstoned");
    exec("INSERT INTO email_tags (email_id, tag, source) VALUES ('tagged', 'admin', 'ai'), "
         "('tombstoned', 'Admin', 'removed')");
    EXPECT_EQ(queue(), QStringList{"tombstoned"});
}

TEST_F(ReviewQueueTest, LaterSnoozesUntilLocalMidnight)
{
    clock->setNow(local(2026, 3, 10, 23, 59));
    addEmail("later");
    addEmail("laterUndated", "ann@example.org", "triage_status = 'later', triage_at = NULL");
    addEmail("fresh");
    addEmail("fresh2");
    store->setTriage(QStringLiteral("later"), TriageStatus::later);
    for (const char *mark : {"todo", "hidden", "spam", "skipped"})
        addEmail(QStringLiteral("marked-%1").arg(mark), "ann@example.org",
                 QStringLiteral("triage_status = '%1', triage_at = 1").arg(mark));

    EXPECT_FALSE(queue().contains("later"));
    EXPECT_TRUE(queue().contains("laterUndated"));
    EXPECT_TRUE(queue(std::nullopt, true).contains("later"));
    EXPECT_EQ(counts(), (EmailStore::ReviewQueueCounts{3, 1}));

    clock->setNow(local(2026, 3, 11, 0, 0));
    EXPECT_TRUE(queue().contains("later"));
    EXPECT_EQ(counts(), (EmailStore::ReviewQueueCounts{4, 0}));
    EXPECT_EQ(queue().size(), 4);
}

TEST_F(ReviewQueueTest, CandidateIdsIgnoreTheMarkAndReadFiveHundredPerStatement)
{
    addEmail("skipped", "ann@example.org", "triage_status = 'skipped', triage_at = 1");
    addEmail("spam", "ann@example.org", "spam_label = 'spam'");
    QStringList ids{"skipped", "spam", "skipped", "missing"};
    for (int i = 0; i < 1000; ++i)
        ids << QStringLiteral("other-%1").arg(i);
    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_EQ(store->reviewCandidateIDs(ids, since, kThreshold, std::nullopt, {"Admin"}),
              (QSet<QString>{"skipped"}));
    EXPECT_EQ(log.countContaining("AND item_id IN ("), 3); // 1,003 distinct ids
    EXPECT_TRUE(store->reviewCandidateIDs({}, since, kThreshold, std::nullopt, {}).isEmpty());
}

TEST_F(ReviewQueueTest, ClearingAMarkOnlyWhileItIsStillTheSameVerdict)
{
    addEmail("m1", "ann@example.org", "triage_status = 'later', triage_at = 3");
    addEmail("m2", "ann@example.org", "triage_status = 'todo', triage_at = 3");
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) VALUES ('m2-old', 'm2', 1)");
    store->clearTriageMark(QStringLiteral("m1"), TriageStatus::todo);
    store->clearTriageMark(QStringLiteral("m2-old"), TriageStatus::todo);
    EXPECT_EQ(rows("SELECT item_id, COALESCE(triage_status, '-'), COALESCE(triage_at, '-') FROM emails ORDER BY item_id"),
              "m1|later|3.0 / m2|-|-");
    EXPECT_EQ(storeErrorOf([&] { store->clearTriageMark(QStringLiteral("gone"), TriageStatus::todo); }),
              "the message no longer exists");

    store->setTriage(QStringLiteral("m1"), std::nullopt);
    store->setTriage(QStringLiteral("gone"), TriageStatus::hidden);
    EXPECT_EQ(value("SELECT COALESCE(triage_status, '-') || COALESCE(triage_at, '-') FROM emails WHERE item_id = 'm1'"),
              QStringLiteral("--"));
}

} // namespace
