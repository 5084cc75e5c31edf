#include "TeamNoteFixture.h"

#include <algorithm>
#include <vector>

namespace {

using F = TeamNoteField;

class TeamNoteReducerTest : public TeamNoteTest
{
protected:
    std::string versions(const QString &noteID)
    {
        return rows(QStringLiteral("SELECT field, hlc, op_id FROM team_note_field_versions WHERE note_id = ? "
                                   "ORDER BY field"),
                    {noteID});
    }
};

TEST_F(TeamNoteReducerTest, OperationsInAnyOrderConverge)
{
    // Equal stamps of "set-y" and "set-x": the greater op id wins. The
    // archive was made after the create; the stranger's edit never counts.
    const std::vector<TeamNoteMutation> operations = {
        create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("First")),
        setText(QStringLiteral("set-x"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(3000), QStringLiteral("X")),
        setText(QStringLiteral("set-y"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(3000), QStringLiteral("Y")),
        op(TeamNoteKind::archive, QStringLiteral("arch"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(4000),
           {{F::updatedAt, QStringLiteral("400")}}),
        setText(QStringLiteral("zz-other"), QStringLiteral("n1"), QStringLiteral("bob"), hlc(9000),
                QStringLiteral("Hijack")),
    };
    std::vector<int> order = {0, 1, 2, 3, 4};
    std::string expectedNote;
    std::string expectedVersions;
    int permutations = 0;
    do {
        store().teamResetLocalData();
        for (const int index : order)
            reduce(operations[size_t(index)]);
        const std::string state = note(QStringLiteral("n1"));
        const std::string stamps = versions(QStringLiteral("n1"));
        if (permutations == 0) {
            expectedNote = state;
            expectedVersions = stamps;
            EXPECT_EQ(state, "Y||ann||1|0");
        }
        ASSERT_EQ(state, expectedNote) << "order starting with " << order[0] << order[1] << order[2];
        ASSERT_EQ(stamps, expectedVersions);
        EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 0);
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 120);
}

TEST_F(TeamNoteReducerTest, ReapplyingWritesNothingUntilARewindClearedTheMirror)
{
    const TeamNoteMutation make =
        create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi"));
    const TeamNoteMutation edit =
        setText(QStringLiteral("s1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000), QStringLiteral("Hey"));
    EXPECT_TRUE(reduce(make));
    EXPECT_TRUE(reduce(edit));
    EXPECT_FALSE(reduce(edit));
    EXPECT_FALSE(reduce(make));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, observation_order, application_order, is_current "
                                  "FROM team_note_revisions ORDER BY op_id")),
              "c1|1|1|1 / s1|2|2|1");

    // What the rewind handling does before the log is pulled again.
    exec(QStringLiteral("DELETE FROM team_notes"));
    exec(QStringLiteral("DELETE FROM team_note_field_versions"));
    exec(QStringLiteral("UPDATE team_note_revisions SET is_current = 0"));
    EXPECT_TRUE(reduce(make));
    EXPECT_TRUE(reduce(edit));
    EXPECT_EQ(note(QStringLiteral("n1")), "Hey||ann||0|0");
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, observation_order, application_order, is_current "
                                  "FROM team_note_revisions ORDER BY op_id")),
              "c1|1|3|1 / s1|2|4|1");
}

TEST_F(TeamNoteReducerTest, OnlyTheAuthorChangesANote)
{
    reduce(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi")));
    EXPECT_FALSE(reduce(
        setText(QStringLiteral("s1"), QStringLiteral("n1"), QStringLiteral("bob"), hlc(2000), QStringLiteral("Bob"))));
    EXPECT_FALSE(reduce(
        create(QStringLiteral("c2"), QStringLiteral("n1"), QStringLiteral("bob"), hlc(3000), QStringLiteral("Mine"))));
    EXPECT_FALSE(reduce(op(TeamNoteKind::delete_, QStringLiteral("d1"), QStringLiteral("n1"), QStringLiteral("bob"), hlc(4000))));
    EXPECT_EQ(note(QStringLiteral("n1")), "Hi||ann||0|0");
    EXPECT_EQ(count(QStringLiteral("team_note_revisions")), 1);
}

TEST_F(TeamNoteReducerTest, FieldValuesAreNormalisedOrSkipped)
{
    reduce(op(TeamNoteKind::create, QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000),
              {{F::text, QStringLiteral("  Hello  ")},
               {F::archived, QStringLiteral("1")},
               {F::createdAt, QStringLiteral("1e3")},
               {F::updatedAt, QStringLiteral("-1")}}));
    // A create always makes an active note; -1 is no time.
    EXPECT_EQ(rows(QStringLiteral("SELECT text, archived, created_at, updated_at FROM team_notes")), "Hello|0|1000|0");

    // A set carries only text, body and update time.
    EXPECT_FALSE(reduce(op(TeamNoteKind::set, QStringLiteral("s1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000),
                           {{F::archived, QStringLiteral("1")}})));
    // Blank text is skipped, the other fields of the operation still apply.
    EXPECT_TRUE(reduce(op(TeamNoteKind::set, QStringLiteral("s2"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(3000),
                          {{F::text, QStringLiteral("   ")},
                           {F::body, QStringLiteral("Body")},
                           {F::updatedAt, QStringLiteral("253402300800")}})));
    EXPECT_EQ(rows(QStringLiteral("SELECT text, body, archived, updated_at FROM team_notes")), "Hello|Body|0|0");
    EXPECT_EQ(value(QStringLiteral("SELECT applied_fields FROM team_note_revisions WHERE op_id = 's2'")), "body");
    EXPECT_EQ(value(QStringLiteral("SELECT applied_fields FROM team_note_revisions WHERE op_id = 'c1'")),
              "archived,createdAt,deleted,text");
}

TEST_F(TeamNoteReducerTest, ThreadsHaveTwoLevels)
{
    reduce(create(QStringLiteral("c-root"), QStringLiteral("root"), QStringLiteral("ann"), hlc(1000),
                  QStringLiteral("Root")));
    reduce(create(QStringLiteral("c-reply"), QStringLiteral("reply"), QStringLiteral("ann"), hlc(1100),
                  QStringLiteral("Reply"), QStringLiteral("root")));
    // Under a reply, or under itself: refused.
    EXPECT_FALSE(reduce(create(QStringLiteral("c-deep"), QStringLiteral("deep"), QStringLiteral("ann"), hlc(1200),
                               QStringLiteral("Deep"), QStringLiteral("reply"))));
    EXPECT_FALSE(reduce(create(QStringLiteral("c-self"), QStringLiteral("self"), QStringLiteral("ann"), hlc(1200),
                               QStringLiteral("Self"), QStringLiteral("self"))));
    // Archiving is for roots; deleting a reply works.
    EXPECT_FALSE(reduce(op(TeamNoteKind::archive, QStringLiteral("a1"), QStringLiteral("reply"), QStringLiteral("ann"),
                           hlc(1300))));
    EXPECT_TRUE(reduce(op(TeamNoteKind::delete_, QStringLiteral("d1"), QStringLiteral("reply"), QStringLiteral("ann"),
                          hlc(1400))));
    EXPECT_EQ(note(QStringLiteral("reply")), "Reply||ann|root|0|1");
    EXPECT_EQ(note(QStringLiteral("deep")), "(no row)");
    EXPECT_EQ(note(QStringLiteral("self")), "(no row)");
}

TEST_F(TeamNoteReducerTest, NotesAttachedToALaterReplyAreRemovedWithTheirHistory)
{
    // Parents not known yet are accepted...
    EXPECT_TRUE(reduce(create(QStringLiteral("c-grand"), QStringLiteral("grand"), QStringLiteral("bob"), hlc(1000),
                              QStringLiteral("Grand"), QStringLiteral("child"))));
    // ...until the parent's own create makes it a reply.
    EXPECT_TRUE(reduce(create(QStringLiteral("c-child"), QStringLiteral("child"), QStringLiteral("bob"), hlc(1000),
                              QStringLiteral("Child"), QStringLiteral("mid"))));
    EXPECT_EQ(note(QStringLiteral("grand")), "(no row)");
    EXPECT_TRUE(reduce(setText(QStringLiteral("s-child"), QStringLiteral("child"), QStringLiteral("bob"), hlc(1050),
                               QStringLiteral("Child 2"))));
    exec(QStringLiteral("INSERT INTO team_note_member_state (root_id, member_id, pinned) VALUES ('child', 'me', 1)"));
    exec(QStringLiteral("INSERT INTO team_note_revision_reads (op_id, root_id, member_id, read_at) "
                        "VALUES ('s-child', 'mid', 'me', 1)"));

    reduce(create(QStringLiteral("c-root"), QStringLiteral("root"), QStringLiteral("ann"), hlc(900),
                  QStringLiteral("Root")));
    EXPECT_TRUE(reduce(create(QStringLiteral("c-mid"), QStringLiteral("mid"), QStringLiteral("ann"), hlc(1100),
                              QStringLiteral("Mid"), QStringLiteral("root"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM team_notes ORDER BY id")), "mid / root");
    EXPECT_EQ(count(QStringLiteral("team_note_revisions"), QStringLiteral("note_id IN ('child', 'grand')")), 0);
    EXPECT_EQ(count(QStringLiteral("team_note_field_versions"), QStringLiteral("note_id IN ('child', 'grand')")), 0);
    EXPECT_EQ(count(QStringLiteral("team_note_member_state")), 0);
    EXPECT_EQ(count(QStringLiteral("team_note_revision_reads")), 0);
}

TEST_F(TeamNoteReducerTest, ALateCreateDoesNotUndoAnEarlierArchive)
{
    const TeamNoteMutation make =
        create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi"));
    EXPECT_FALSE(reduce(op(TeamNoteKind::archive, QStringLiteral("a1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000),
                           {{F::updatedAt, QStringLiteral("200")}})));
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 1);
    EXPECT_TRUE(reduce(make));
    EXPECT_EQ(note(QStringLiteral("n1")), "Hi||ann||1|0");
    EXPECT_EQ(count(QStringLiteral("team_note_pending_mutations")), 0);
    // After a rewind the same two arrive again; the create comes first now
    // and the archive still wins by its stamp.
    exec(QStringLiteral("DELETE FROM team_notes"));
    exec(QStringLiteral("DELETE FROM team_note_field_versions"));
    reduce(make);
    reduce(op(TeamNoteKind::archive, QStringLiteral("a1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000),
              {{F::updatedAt, QStringLiteral("200")}}));
    EXPECT_FALSE(reduce(make));
    EXPECT_EQ(note(QStringLiteral("n1")), "Hi||ann||1|0");
}

TEST_F(TeamNoteReducerTest, AReusedOperationIdWithOtherContentIsRefused)
{
    reduce(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi")));
    reduce(setText(QStringLiteral("s1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000), QStringLiteral("A")));
    exec(QStringLiteral("DELETE FROM team_notes"));
    exec(QStringLiteral("DELETE FROM team_note_field_versions"));
    reduce(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi")));
    // Same op id, same stamp, other text: not the recorded operation.
    EXPECT_FALSE(
        reduce(setText(QStringLiteral("s1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(2000), QStringLiteral("B"))));
    EXPECT_EQ(note(QStringLiteral("n1")), "Hi||ann||0|0");
    EXPECT_EQ(value(QStringLiteral("SELECT text FROM team_note_revisions WHERE op_id = 's1'")), "A");
}

TEST_F(TeamNoteReducerTest, OversizedIdentifiersAreRefused)
{
    const QString longID(257, QLatin1Char('x'));
    EXPECT_FALSE(reduce(create(QStringLiteral("c1"), longID, QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi"))));
    EXPECT_FALSE(reduce(create(longID, QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi"))));
    EXPECT_FALSE(reduce(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"),
                               QString(1025, QLatin1Char('1')), QStringLiteral("Hi"))));
    EXPECT_TRUE(reduce(create(QStringLiteral("c1"), QString(256, QLatin1Char('x')), QStringLiteral("ann"), hlc(1000),
                              QStringLiteral("Hi"))));
    EXPECT_EQ(count(QStringLiteral("team_notes")), 1);
}

} // namespace
