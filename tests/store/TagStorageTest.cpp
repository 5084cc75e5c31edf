#include "MailSyncFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Assignment = EmailStore::UserTagAssignment;
using Batch = EmailStore::UserTagCorrectionBatch;
using Correction = EmailStore::UserTagCorrection;

class TagStorageTest : public MailSyncTest
{
protected:
    void SetUp() override
    {
        MailSyncTest::SetUp();
        addEmail(QStringLiteral("m"));
        exec("INSERT INTO email_tags (email_id, tag, source, confidence, strength, reason, created_at) VALUES "
             "('m', 'Grants', 'ai', 0.8, 'strong', 'mentions a grant', 100)");
    }

    void correct(const QString &emailId, const QList<Correction> &corrections)
    {
        store->applyUserTagCorrections({Batch{emailId, QStringLiteral("Ann@Example.org"), corrections}});
    }

    QString tagRows() { return table("SELECT email_id, tag, source FROM email_tags ORDER BY email_id, tag"); }
    QString feedbackRows() { return table("SELECT email_id, from_email, tag, event, ai_suggestion FROM tag_feedback"); }
};

TEST_F(TagStorageTest, ARemovedModelTagStaysRemoved)
{
    correct(QStringLiteral("m"), {{QStringLiteral("Grants"), Assignment::remove, std::nullopt, std::nullopt}});
    EXPECT_EQ(tagRows(), QStringLiteral("m|Grants|removed"));
    EXPECT_EQ(feedbackRows(), QString());

    // Neither a rule nor a model write (both insert only) brings it back.
    store->addRuleTag(QStringLiteral("m"), QStringLiteral("Grants"));
    exec("INSERT INTO email_tags (email_id, tag, source) VALUES ('m', 'Grants', 'ai') "
         "ON CONFLICT(email_id, tag) DO NOTHING");
    EXPECT_EQ(tagRows(), QStringLiteral("m|Grants|removed"));
    EXPECT_TRUE(store->emails({QStringLiteral("m")}).first().tags.isEmpty());
    EXPECT_TRUE(store->emailsTagged(QStringLiteral("grants"), 10).isEmpty());
}

TEST_F(TagStorageTest, AddingASuggestedTagMakesItTheUsersAndKeepsTheModelsReasoning)
{
    clock->advance(std::chrono::minutes(1));
    correct(QStringLiteral("m"), {{QStringLiteral("Grants"), Assignment::add, TagFeedbackEvent::added,
                                   QStringLiteral("{\"tag\":\"Grants\"}")}});
    EXPECT_EQ(table("SELECT source, confidence, strength, reason, created_at FROM email_tags"),
              QStringLiteral("user|0.8|strong|mentions a grant|%1").arg(now(), 0, 'g', 15));
    EXPECT_EQ(feedbackRows(), QStringLiteral("m|ann@example.org|Grants|added|{\"tag\":\"Grants\"}"));
}

struct CorrectionCase
{
    const char *name;
    Assignment assignment;
    std::optional<TagFeedbackEvent> event;
    const char *tags;
    const char *feedback;
};

TEST_F(TagStorageTest, EachCorrectionWritesItsTagRowAndFeedback)
{
    const CorrectionCase cases[] = {
        {"confirmed", Assignment::unchanged, TagFeedbackEvent::confirmed, "m|Travel|user", "Travel|confirmed"},
        {"unchanged with feedback", Assignment::unchanged, TagFeedbackEvent::added, "", "Travel|added"},
        {"unchanged alone", Assignment::unchanged, std::nullopt, "", ""},
        {"removed without feedback", Assignment::remove, std::nullopt, "m|Travel|removed", ""},
        {"removed with feedback", Assignment::remove, TagFeedbackEvent::removed, "m|Travel|removed",
         "Travel|removed"},
    };
    for (const CorrectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM email_tags");
        exec("DELETE FROM tag_feedback");
        correct(QStringLiteral("m"), {{QStringLiteral("Travel"), c.assignment, c.event, std::nullopt}});
        EXPECT_EQ(tagRows(), QString::fromUtf8(c.tags));
        EXPECT_EQ(table("SELECT tag, event FROM tag_feedback"), QString::fromUtf8(c.feedback));
    }
}

TEST_F(TagStorageTest, CorrectionsFollowMovesAndStoreNothingWhenAMessageIsGone)
{
    exec("UPDATE emails SET item_id = 'moved'");
    exec("UPDATE email_tags SET email_id = 'moved'");
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) "
         "VALUES ('m', 'moved', 1)");
    addEmail(QStringLiteral("other"));

    const QList<Batch> withVanished{
        {QStringLiteral("other"), QString(), {{QStringLiteral("Lab"), Assignment::add, std::nullopt, std::nullopt}}},
        {QStringLiteral("vanished"), QString(), {{QStringLiteral("Lab"), Assignment::add, std::nullopt, std::nullopt}}},
    };
    EXPECT_EQ(storeErrorOf([&] { store->applyUserTagCorrections(withVanished); }),
              QStringLiteral("Local database error: the message no longer exists"));
    EXPECT_EQ(tagRows(), QStringLiteral("moved|Grants|ai"));

    correct(QStringLiteral("m"), {{QStringLiteral("Lab"), Assignment::add, TagFeedbackEvent::added, std::nullopt}});
    EXPECT_EQ(tagRows(), QStringLiteral("moved|Grants|ai / moved|Lab|user"));
    EXPECT_EQ(table("SELECT email_id FROM tag_feedback"), QStringLiteral("moved"));
    // Batches without corrections open no transaction and need no message.
    store->applyUserTagCorrections({Batch{QStringLiteral("vanished"), QString(), {}}});
}

TEST_F(TagStorageTest, RuleTagsNeverOverwriteAndClearOnlyThemselves)
{
    addEmail(QStringLiteral("n"));
    store->addRuleTag(QStringLiteral("m"), QStringLiteral("Grants"));
    store->addRuleTag(QStringLiteral("m"), QStringLiteral("Admin"));
    store->addRuleTag(QStringLiteral("n"), QStringLiteral("Admin"));
    store->addRuleTag(QStringLiteral("n"), QStringLiteral("admin"));
    correct(QStringLiteral("n"), {{QStringLiteral("admin"), Assignment::add, std::nullopt, std::nullopt}});
    EXPECT_EQ(tagRows(), QStringLiteral("m|Admin|rule / m|Grants|ai / n|Admin|rule / n|admin|user"));

    store->clearRuleTags(QStringLiteral("Admin"));
    EXPECT_EQ(tagRows(), QStringLiteral("m|Grants|ai / n|admin|user"));
}

TEST_F(TagStorageTest, TagReadersCompareNamesAsTheyPromise)
{
    addEmail(QStringLiteral("n"), QStringLiteral("folder:x"));
    addEmail(QStringLiteral("untagged"));
    addEmail(QStringLiteral("blocked"));
    exec("UPDATE emails SET from_email = 'spam@example.org' WHERE item_id = 'blocked'");
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");
    exec("UPDATE emails SET is_read = 1 WHERE item_id = 'n'");
    exec("UPDATE emails SET date_received = date_received + 60 WHERE item_id = 'n'");
    exec("INSERT INTO email_tags (email_id, tag, source) VALUES ('n', 'grants', 'user'), "
         "('blocked', 'Grants', 'ai'), ('untagged', 'Gone', 'removed')");

    QStringList tagged;
    for (const Email &email : store->emailsTagged(QStringLiteral("GRANTS"), 10))
        tagged << email.id;
    EXPECT_EQ(tagged, (QStringList{"n", "m"}));
    EXPECT_EQ(store->emailsTagged(QStringLiteral("grants"), 1).size(), 1);
    EXPECT_EQ(store->taggedCounts(QStringLiteral("grants")), (EmailStore::TaggedCounts{2, 1}));
    EXPECT_EQ(store->taggedCounts(QStringLiteral("none")), (EmailStore::TaggedCounts{0, 0}));

    const EmailStore::TagCounts all = store->tagCounts(std::nullopt, std::nullopt);
    EXPECT_EQ(all.byTag, (QHash<QString, qint64>{{QStringLiteral("Grants"), 1}, {QStringLiteral("grants"), 1}}));
    EXPECT_EQ(all.untagged, 1);
    const EmailStore::TagCounts inbox = store->tagCounts(std::nullopt, QStringLiteral("inbox"));
    EXPECT_EQ(inbox.byTag, (QHash<QString, qint64>{{QStringLiteral("Grants"), 1}}));
    EXPECT_EQ(inbox.untagged, 1);
    const EmailStore::TagCounts recent =
        store->tagCounts(QDateTime::fromSecsSinceEpoch(qint64(now()) - 86400 + 30, Qt::UTC), std::nullopt);
    EXPECT_EQ(recent.byTag, (QHash<QString, qint64>{{QStringLiteral("grants"), 1}}));
    EXPECT_EQ(recent.untagged, 0);

    EXPECT_EQ(store->allEmailHeaders().size(), 4); // unfiltered
}

TEST_F(TagStorageTest, ModelSnapshotsDescribeTheModelsRowsOnly)
{
    exec("INSERT INTO email_tags (email_id, tag, source, confidence) VALUES ('m', 'Travel', 'ai', 1), "
         "('m', 'Mine', 'user', 0.5), ('m', 'Bare', 'ai', NULL)");
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) VALUES ('old', 'm', 1)");
    const QHash<QString, QString> snapshots = store->aiTagSnapshots(QStringLiteral("old"));
    EXPECT_EQ(QSet<QString>(snapshots.keyBegin(), snapshots.keyEnd()), (QSet<QString>{"grants", "travel", "bare"}));

    const QJsonObject grants = QJsonDocument::fromJson(snapshots.value(QStringLiteral("grants")).toUtf8()).object();
    EXPECT_EQ(grants, (QJsonObject{{"tag", "Grants"}, {"confidence", 0.8}, {"strength", "strong"},
                                   {"reason", "mentions a grant"}}));
    const QJsonObject bare = QJsonDocument::fromJson(snapshots.value(QStringLiteral("bare")).toUtf8()).object();
    EXPECT_EQ(bare, (QJsonObject{{"tag", "Bare"}, {"confidence", 0.0}, {"strength", ""}, {"reason", ""}}));
    EXPECT_EQ(QJsonDocument::fromJson(snapshots.value(QStringLiteral("travel")).toUtf8()).object().value("confidence"),
              QJsonValue(1.0));

    EXPECT_EQ(storeErrorOf([&] { store->aiTagSnapshots(QStringLiteral("vanished")); }),
              QStringLiteral("Local database error: the message no longer exists"));
}

TEST_F(TagStorageTest, RenamingKeepsTheStrongestDecisionPerMessage)
{
    addEmail(QStringLiteral("n"));
    exec("INSERT INTO email_tags (email_id, tag, source, created_at) VALUES ('m', 'Funding', 'removed', 300), "
         "('n', 'grants', 'rule', 50), ('n', 'GRANTS', 'ai', 60)");
    exec("INSERT INTO tag_feedback (email_id, tag, event) VALUES ('m', 'GRANTS', 'added'), ('m', 'Other', 'added')");

    store->renameTag(QStringLiteral(" grants "), QStringLiteral("Funding\n"));
    EXPECT_EQ(table("SELECT email_id, tag, source, confidence, created_at FROM email_tags ORDER BY email_id"),
              QStringLiteral("m|Funding|removed|NULL|300 / n|Funding|rule|NULL|50"));
    EXPECT_EQ(table("SELECT tag FROM tag_feedback ORDER BY id"), QStringLiteral("Funding / Other"));
}

TEST_F(TagStorageTest, RenamingToAnotherSpellingRewritesEveryRow)
{
    exec("INSERT INTO tag_feedback (email_id, tag, event) VALUES ('m', 'grants', 'added')");
    store->renameTag(QStringLiteral("grants"), QStringLiteral("GRANTS"));
    EXPECT_EQ(table("SELECT tag, source, confidence, strength, reason, created_at FROM email_tags"),
              QStringLiteral("GRANTS|ai|0.8|strong|mentions a grant|100"));
    EXPECT_EQ(table("SELECT tag FROM tag_feedback"), QStringLiteral("GRANTS"));

    for (const auto &[from, to] : {std::pair{"GRANTS", "GRANTS"}, std::pair{"GRANTS", "  "}, std::pair{"", "X"}}) {
        store->renameTag(QString::fromUtf8(from), QString::fromUtf8(to));
        EXPECT_EQ(tagRows(), QStringLiteral("m|GRANTS|ai"));
    }
}

} // namespace
