// Discarding a rejected shared operation and rebuilding its feature.
#include "TeamCollabFixture.h"

namespace {

using TeamDiscardTest = TeamCollabTest;

TEST_F(TeamDiscardTest, discardsAPeopleFailureWithWhatItHoldsAndStartsTheRebuild)
{
    exec(QStringLiteral("INSERT INTO team_people (id, name) VALUES ('p1', 'Ann')"));
    exec(QStringLiteral("INSERT INTO team_person_groups (id, name) VALUES ('g1', 'Lab')"));
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    queueWithDependency(QStringLiteral("acked"), QStringLiteral("p0"), QStringLiteral("people"), QString(), false);
    store().teamMarkPushed({{QStringLiteral("acked"), 70}});
    queueWithDependency(QStringLiteral("set1"), QStringLiteral("p1"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("set2"), QStringLiteral("p1"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("set3"), QStringLiteral("p1"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("other"), QStringLiteral("p2"), QStringLiteral("people"), QString(), false);
    setMeta(QStringLiteral("cursor"), QStringLiteral("65"));
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("set1"), 422, QStringLiteral("refused")));

    const std::optional<TeamOutboxDiscardResult> result =
        store().teamDiscardFailedOutboxOperationAndRebase(QStringLiteral("set1"));

    EXPECT_EQ(result, (TeamOutboxDiscardResult{QStringLiteral("people"), 3}));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_outbox ORDER BY enqueue_order")), "acked / other");
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM addon_project_chat_discarded_operations ORDER BY op_id")),
              "set1 / set2 / set3");
    EXPECT_EQ(count(QStringLiteral("team_people")) + count(QStringLiteral("team_person_groups")), 0);
    EXPECT_EQ(count(QStringLiteral("team_chat_messages")), 1) << "other features' mirrors stay";
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta ORDER BY key")),
              "chat-mutations-v1-notify-floor|70 / cursor|0 / team-people-rebuild-target|70 / "
              "team-replay-origin-cursor|70");

    EXPECT_FALSE(store().teamDiscardFailedOutboxOperationAndRebase(QStringLiteral("set1"))) << "already discarded";
}

TEST_F(TeamDiscardTest, chatDiscardEmptiesTheChatMirrorWithoutATarget)
{
    addChannel(QStringLiteral("c1"), QStringLiteral("general"));
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    setMeta(QStringLiteral("cursor"), QStringLiteral("12"));
    queueWithDependency(QStringLiteral("m2"), QStringLiteral("m2"), QStringLiteral("chat"), QStringLiteral("c1"), true);
    queueWithDependency(QStringLiteral("r2"), QStringLiteral("reaction:m2:me"), QStringLiteral("chat"),
                        QStringLiteral("m2"), false);
    queueWithDependency(QStringLiteral("m3"), QStringLiteral("m3"), QStringLiteral("chat"), QStringLiteral("c1"), true);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("m2"), 410, QStringLiteral("gone")));

    EXPECT_EQ(store().teamDiscardFailedOutboxOperationAndRebase(QStringLiteral("m2")),
              (TeamOutboxDiscardResult{QStringLiteral("chat"), 2}))
        << "a removed-channel failure can be discarded though not retried";
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, pushed_seq FROM team_outbox")), "m3|NULL");
    EXPECT_EQ(count(QStringLiteral("team_channels")) + count(QStringLiteral("team_chat_messages")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta ORDER BY key")),
              "chat-mutations-v1-notify-floor|12 / cursor|0 / team-replay-origin-cursor|12");
}

TEST_F(TeamDiscardTest, storeThatNeverPulledWritesNoReplayPositions)
{
    exec(QStringLiteral("INSERT INTO team_tasks (id, title, author_member_id, create_op_id) VALUES ('t1', 'T', 'a', 'o')"));
    queueWithDependency(QStringLiteral("t1"), QStringLiteral("t1"), QStringLiteral("tasks"), QString(), true);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("t1"), 400, QStringLiteral("no")));
    EXPECT_EQ(store().teamDiscardFailedOutboxOperationAndRebase(QStringLiteral("t1")),
              (TeamOutboxDiscardResult{QStringLiteral("tasks"), 1}));
    EXPECT_EQ(count(QStringLiteral("team_tasks")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta")), "cursor|0");
}

TEST_F(TeamDiscardTest, onlyPendingFailedOperationsCanBeDiscarded)
{
    queueWithDependency(QStringLiteral("pending"), QStringLiteral("x"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("acked"), QStringLiteral("y"), QStringLiteral("chat"), QString(), false);
    store().teamMarkPushed({{QStringLiteral("acked"), 5}});
    for (const QString &opID : {QString(), QStringLiteral("pending"), QStringLiteral("acked"), QStringLiteral("none")})
        EXPECT_FALSE(store().teamDiscardFailedOutboxOperationAndRebase(opID)) << opID.toStdString();
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 2);
    EXPECT_FALSE(meta(QStringLiteral("cursor")));
}

TEST_F(TeamDiscardTest, unknownFeatureRollsEverythingBack)
{
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    setMeta(QStringLiteral("cursor"), QStringLiteral("12"));
    queueWithDependency(QStringLiteral("odd"), QStringLiteral("x"), QStringLiteral("calendar"), QString(), false);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("odd"), 400, QStringLiteral("no")));

    EXPECT_EQ(storeErrorOf([&] { store().teamDiscardFailedOutboxOperationAndRebase(QStringLiteral("odd")); }),
              "Unsupported collaboration feature in failed journal");
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, failed_status FROM team_outbox")), "odd|400");
    EXPECT_EQ(count(QStringLiteral("addon_project_chat_discarded_operations")), 0);
    EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("12"));
}

} // namespace
