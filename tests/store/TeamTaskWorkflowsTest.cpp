#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

#include <QJsonDocument>

namespace {

using Field = TeamTaskField;

const QString kPlacementOp = QStringLiteral("0f8e6a10-1c2b-4d3e-8f90-a1b2c3d4e5f6");
const QString kTaskOp = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

class TeamTaskWorkflowsTest : public TeamCollabTest
{
protected:
    static void createTask(const QString &id, qint64 createdMillis, const QString &status = QStringLiteral("open"),
                           const QString &projectID = QString())
    {
        TeamTaskMutation create{QStringLiteral("c-") + id,
                                id,
                                QStringLiteral("ann"),
                                TeamTaskMutation::Kind::create,
                                hlc(1000),
                                {{Field::title, QStringLiteral("Task ") + id},
                                 {Field::status, status},
                                 {Field::projectID, projectID},
                                 {Field::createdAt, QString::number(createdMillis)},
                                 {Field::updatedAt, QString::number(createdMillis)}}};
        ASSERT_TRUE(EmailStoreTestAccess::inTransaction(store(), [&] { return store().teamReduceTaskMutation(create); }));
    }

    static TeamTaskWorkflowMutation column(const QString &opID, const QString &id, const QString &status,
                                           const QString &rank, const QString &projectID = QString())
    {
        return TeamTaskWorkflowMutation{opID,
                                        QStringLiteral("admin"),
                                        QStringLiteral("taskColumn"),
                                        id,
                                        QStringLiteral("create"),
                                        hlc(2000),
                                        {{QStringLiteral("name"), QStringLiteral("Review")},
                                         {QStringLiteral("rank"), rank},
                                         {QStringLiteral("retiredTo"), QString()},
                                         {QStringLiteral("projectId"), projectID},
                                         {QStringLiteral("status"), status},
                                         {QStringLiteral("createdAt"), QStringLiteral("5000")},
                                         {QStringLiteral("updatedAt"), QStringLiteral("5000")}}};
    }

    static TeamTaskWorkflowMutation retire(const QString &opID, const QString &id, const QString &into)
    {
        return TeamTaskWorkflowMutation{opID,
                                        QStringLiteral("admin"),
                                        QStringLiteral("taskColumn"),
                                        id,
                                        QStringLiteral("set"),
                                        hlc(3000),
                                        {{QStringLiteral("retiredTo"), into}, {QStringLiteral("updatedAt"), QStringLiteral("6000")}}};
    }

    static TeamTaskBoardMove move(const QString &taskID, const QString &columnID)
    {
        TeamTaskBoardMove move;
        move.itemID = taskID;
        move.columnID = columnID;
        move.authorMemberID = QStringLiteral("ann");
        move.taskOpID = kTaskOp;
        move.placementOpID = kPlacementOp;
        move.taskHLC = hlc(7000, 0);
        move.placementHLC = hlc(7000, 1);
        move.timestamp = QStringLiteral("1700000000000");
        return move;
    }

    static QString suffix() { return QString(kPlacementOp).remove(QLatin1Char('-')); }
};

TEST_F(TeamTaskWorkflowsTest, RepeatedDeliveryOnlyLowersTheSequence)
{
    createTask(QStringLiteral("t1"), 1000);
    ASSERT_TRUE(store().teamEnqueueTaskBoardMove(move(QStringLiteral("t1"), QStringLiteral("open")), true));
    const QString stored = value(QStringLiteral("SELECT payload FROM team_task_workflow_operations"));
    QJsonParseError error{};
    const QJsonObject envelope = QJsonDocument::fromJson(stored.toUtf8(), &error).object();
    auto pulled = TeamTaskWorkflowMutation::decode(envelope, kPlacementOp, QStringLiteral("ann"), 120);
    ASSERT_TRUE(pulled.has_value());

    for (const qint64 sequence : {120, 130}) {
        pulled->sequence = sequence;
        EXPECT_TRUE(EmailStoreTestAccess::inTransaction(
            store(), [&] { return store().teamReduceTaskWorkflowMutation(*pulled); }));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT server_seq FROM team_task_workflow_operations")), QStringLiteral("120"));

    TeamTaskWorkflowMutation otherAuthor = *pulled;
    otherAuthor.authorMemberID = QStringLiteral("bob");
    EXPECT_FALSE(EmailStoreTestAccess::inTransaction(
        store(), [&] { return store().teamReduceTaskWorkflowMutation(otherAuthor); }));
}

TEST_F(TeamTaskWorkflowsTest, ColumnOperationsFollowTheBoardRules)
{
    exec(QStringLiteral("INSERT INTO team_projects (id, title, removed) VALUES ('live', 'Live', 0), "
                        "('gone', 'Gone', 1)"));
    const struct
    {
        const char *name;
        TeamTaskWorkflowMutation mutation;
        bool canReadProjects;
        bool queued;
    } steps[] = {
        {"lab-wide column", column(QStringLiteral("k1"), QStringLiteral("review"), QStringLiteral("inProgress"), QStringLiteral("X")), false, true},
        {"second create of the same column", column(QStringLiteral("k2"), QStringLiteral("review"), QStringLiteral("inProgress"), QStringLiteral("Y")), true, false},
        {"column of a removed project", column(QStringLiteral("k3"), QStringLiteral("gone-col"), QStringLiteral("open"), QStringLiteral("X"), QStringLiteral("gone")), true, false},
        {"projects unavailable", column(QStringLiteral("k4"), QStringLiteral("live-col"), QStringLiteral("open"), QStringLiteral("X"), QStringLiteral("live")), false, false},
        {"column of a live project", column(QStringLiteral("k5"), QStringLiteral("live-col"), QStringLiteral("open"), QStringLiteral("X"), QStringLiteral("live")), true, true},
        {"retire into a column of another status", retire(QStringLiteral("r1"), QStringLiteral("review"), QStringLiteral("open")), true, false},
        {"retire into another project's column", retire(QStringLiteral("r2"), QStringLiteral("review"), QStringLiteral("live-col")), true, false},
        {"retire into the built-in column of its status", retire(QStringLiteral("r3"), QStringLiteral("review"), QStringLiteral("inProgress")), true, true},
    };
    for (const auto &step : steps)
        EXPECT_EQ(store().teamEnqueueTaskColumnMutation(step.mutation, true, step.canReadProjects), step.queued)
            << step.name;
    // A retried enqueue is answered from the outbox; a non-administrator is refused.
    EXPECT_TRUE(store().teamEnqueueTaskColumnMutation(steps[0].mutation, true, false));
    EXPECT_FALSE(store().teamEnqueueTaskColumnMutation(
        column(QStringLiteral("k9"), QStringLiteral("other"), QStringLiteral("open"), QStringLiteral("X")), false, true));

    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, is_entity_create FROM team_outbox ORDER BY enqueue_order")),
              "k1|column:review|1 / k5|column:live-col|1 / r3|column:review|0");
    const TeamTaskWorkflowSnapshot board = store().teamTaskWorkflows();
    ASSERT_EQ(board.columns.size(), 2);
    EXPECT_EQ(board.columns.at(1).id, QStringLiteral("review"));
    EXPECT_EQ(board.columns.at(1).retiredTo, QStringLiteral("inProgress"));
}

TEST_F(TeamTaskWorkflowsTest, DropInTheSameStatusWritesOnlyThePlacement)
{
    createTask(QStringLiteral("t1"), 1000);
    ASSERT_TRUE(store().teamEnqueueTaskBoardMove(move(QStringLiteral("t1"), QStringLiteral("open")), true));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, dependency_entity_id FROM team_outbox")),
              (kPlacementOp + QStringLiteral("|t1|")).toStdString());
    const TeamTaskPlacement placement = store().teamTaskWorkflows().placements.value(QStringLiteral("t1"));
    // Alone in its column: the middle digit, the op id without dashes, "V".
    EXPECT_EQ(placement.rank, QStringLiteral("V") + suffix() + QStringLiteral("V"));
    EXPECT_EQ(placement.statusVersion, (TeamTaskRegisterVersion{hlc(1000), QStringLiteral("c-t1")}));
}

TEST_F(TeamTaskWorkflowsTest, DropInAnotherStatusQueuesTheStatusChangeFirst)
{
    createTask(QStringLiteral("t1"), 1000);
    ASSERT_TRUE(store().teamEnqueueTaskColumnMutation(
        column(QStringLiteral("k1"), QStringLiteral("review"), QStringLiteral("inProgress"), QStringLiteral("X")), true,
        true));
    ASSERT_TRUE(store().teamEnqueueTaskBoardMove(move(QStringLiteral("t1"), QStringLiteral("review")), true));

    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, dependency_entity_id FROM team_outbox "
                                  "ORDER BY enqueue_order")),
              (QStringLiteral("k1|column:review| / ") + kTaskOp + QStringLiteral("|t1| / ") + kPlacementOp
               + QStringLiteral("|t1|column:review"))
                  .toStdString());
    EXPECT_EQ(value(QStringLiteral("SELECT status FROM team_tasks WHERE id = 't1'")), QStringLiteral("inProgress"));
    const QString taskPayload = value(QStringLiteral("SELECT payload FROM team_outbox WHERE op_id = ?"), {kTaskOp});
    EXPECT_EQ(taskPayload,
              QStringLiteral("{\"deviceId\":\"dev-a\",\"entity\":\"task\",\"entityId\":\"t1\",\"fields\":"
                             "{\"status\":\"inProgress\",\"updatedAt\":\"1700000000000\"},\"hlc\":\"%1\","
                             "\"kind\":\"set\",\"v\":1}")
                  .arg(hlc(7000, 0)));

    // A failed column create holds back the placement into it.
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("k1"), 400, QStringLiteral("no")));
    const TeamTaskWorkflowSnapshot board = store().teamTaskWorkflows();
    EXPECT_TRUE(board.columns.isEmpty());
    EXPECT_FALSE(board.placements.contains(QStringLiteral("t1")));
}

TEST_F(TeamTaskWorkflowsTest, DropBetweenNeighboursAndRefusals)
{
    createTask(QStringLiteral("a"), 1000);
    createTask(QStringLiteral("b"), 2000);
    createTask(QStringLiteral("m"), 3000, QStringLiteral("completed"));

    // In front of "b": between the initial ranks of "a" and "b".
    TeamTaskBoardMove drop = move(QStringLiteral("m"), QStringLiteral("open"));
    drop.beforeTaskID = QStringLiteral("b");
    ASSERT_TRUE(store().teamEnqueueTaskBoardMove(drop, true));
    const QString rank = store().teamTaskWorkflows().placements.value(QStringLiteral("m")).rank;
    EXPECT_LT(TeamTaskRank::initial(QStringLiteral("1000"), QStringLiteral("a")), rank);
    EXPECT_LT(rank, TeamTaskRank::initial(QStringLiteral("2000"), QStringLiteral("b")));
    EXPECT_TRUE(rank.endsWith(suffix() + QStringLiteral("V")));

    const auto refused = [](TeamTaskBoardMove m) {
        m.taskOpID = QStringLiteral("other-task-op");
        m.placementOpID = QStringLiteral("other-placement-op");
        return !store().teamEnqueueTaskBoardMove(m, true);
    };
    TeamTaskBoardMove selfBefore = move(QStringLiteral("a"), QStringLiteral("open"));
    selfBefore.beforeTaskID = QStringLiteral("a");
    EXPECT_TRUE(refused(selfBefore));
    EXPECT_TRUE(refused(move(QStringLiteral("missing"), QStringLiteral("open"))));
    EXPECT_TRUE(refused(move(QStringLiteral("a"), QStringLiteral("no-such-column"))));
    TeamTaskBoardMove toProject = move(QStringLiteral("a"), QStringLiteral("open"));
    toProject.projectID = QStringLiteral("p1");
    EXPECT_TRUE(refused(toProject)); // no such shared project
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 2);
}

} // namespace
