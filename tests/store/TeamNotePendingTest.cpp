#include "TeamNoteFixture.h"

namespace {

using F = TeamNoteField;

class TeamNotePendingTest : public TeamNoteTest
{
protected:
    TeamNoteMutation make() const
    {
        return create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000),
                      QStringLiteral("Start"));
    }

    static void stageRow(const QString &opID, const QString &kind, const QString &fieldsJson, int arrival)
    {
        exec(QStringLiteral("INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, "
                            "fields_json, operation_fingerprint, arrival_order) VALUES (?, 'n1', 'ann', ?, ?, ?, "
                            "'', ?)"),
             {opID, kind, hlc(2000 + arrival), fieldsJson, QString::number(arrival)});
    }
};

TEST_F(TeamNotePendingTest, EarlyOperationsWaitAndApplyInArrivalOrderWhenTheCreateComes)
{
    const TeamNoteMutation first =
        setText(QStringLiteral("s-b"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000), QStringLiteral("B"));
    const TeamNoteMutation second = op(TeamNoteKind::set, QStringLiteral("s-a"), QStringLiteral("n1"), QStringLiteral("ann"),
                                       hlc(3000), {{F::body, QStringLiteral("Later body")}});
    EXPECT_FALSE(reduce(first));
    EXPECT_FALSE(reduce(first)); // delivered twice: staged once
    EXPECT_FALSE(reduce(second));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, arrival_order, fields_json FROM team_note_pending_mutations "
                                  "ORDER BY arrival_order")),
              "s-b|1|{\"text\":\"B\"} / s-a|2|{\"body\":\"Later body\"}");
    EXPECT_EQ(note(QStringLiteral("n1")), "(no row)");

    EXPECT_TRUE(reduce(make()));
    EXPECT_EQ(note(QStringLiteral("n1")), "B|Later body|ann||0|0");
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_note_revisions ORDER BY application_order")),
              "c1 / s-b / s-a");
}

TEST_F(TeamNotePendingTest, DrainingDropsWhatCannotApply)
{
    // A stranger's edit, a bad kind, fields that are no object of strings,
    // and an unknown key next to a good one.
    exec(QStringLiteral("INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, "
                        "fields_json, operation_fingerprint, arrival_order) VALUES ('p-bob', 'n1', 'bob', 'set', ?, "
                        "'{\"text\":\"Bob\"}', '', 1)"),
         {hlc(2000)});
    stageRow(QStringLiteral("p-kind"), QStringLiteral("rename"), QStringLiteral("{\"text\":\"K\"}"), 2);
    stageRow(QStringLiteral("p-array"), QStringLiteral("set"), QStringLiteral("[\"text\"]"), 3);
    stageRow(QStringLiteral("p-number"), QStringLiteral("set"), QStringLiteral("{\"text\":5}"), 4);
    stageRow(QStringLiteral("p-extra"), QStringLiteral("set"), QStringLiteral("{\"colour\":\"red\",\"body\":\"Kept\"}"),
             5);

    EXPECT_TRUE(reduce(make()));
    EXPECT_EQ(note(QStringLiteral("n1")), "Start|Kept|ann||0|0");
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 0);
}

TEST_F(TeamNotePendingTest, ACreateThatWritesNothingStillDrains)
{
    reduce(make());
    // A row left behind (it arrived in the same page before a rewind).
    stageRow(QStringLiteral("p1"), QStringLiteral("set"), QStringLiteral("{\"text\":\"Again\"}"), 1);
    EXPECT_TRUE(reduce(make()));
    EXPECT_EQ(note(QStringLiteral("n1")), "Again||ann||0|0");
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 0);
}

TEST_F(TeamNotePendingTest, AStagedCreateIsAppliedOnce)
{
    // The reducer never stages creates, but a damaged table may hold one:
    // draining it must not drain its own note again without end.
    reduce(make());
    stageRow(QStringLiteral("p-create"), QStringLiteral("create"), QStringLiteral("{\"text\":\"Again\"}"), 1);
    EXPECT_TRUE(reduce(make()));
    EXPECT_EQ(note(QStringLiteral("n1")), "Again||ann||0|0");
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 0);
}

TEST_F(TeamNotePendingTest, TheQueueIsBoundedDroppingTheEarliestArrivals)
{
    exec(QStringLiteral("WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < CAST(? AS INTEGER)) "
                        "INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, "
                        "fields_json, operation_fingerprint, arrival_order) "
                        "SELECT 'old-' || n, 'gone-' || n, 'ann', 'set', 'h', '{}', '', n FROM seq"),
         {QString::number(EmailStore::teamPendingNoteMutationLimit)});
    EXPECT_FALSE(reduce(
        setText(QStringLiteral("s-new"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000), QStringLiteral("New"))));
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), EmailStore::teamPendingNoteMutationLimit);
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations"), QStringLiteral("op_id = 'old-1'")), 0);
    EXPECT_TRUE(reduce(make()));
    EXPECT_EQ(note(QStringLiteral("n1")), "New||ann||0|0");
}

} // namespace
