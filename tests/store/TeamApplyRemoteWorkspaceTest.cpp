// Pulled pages carrying shared workspace records: tasks, their assignment
// bookkeeping and notepad items go through their reducers inside the page's
// transaction, and the page's stamps report what took effect.
#include "TeamNoteFixture.h"

#include "workspace/TeamTaskMutation.h"

namespace {

class TeamApplyRemoteWorkspaceTest : public TeamNoteTest
{
protected:
    static TeamTaskMutation taskCreate(const QString &opID, const QString &stamp, const QString &title)
    {
        return TeamTaskMutation{opID,
                                QStringLiteral("task-1"),
                                QStringLiteral("ann"),
                                TeamTaskMutation::Kind::create,
                                stamp,
                                {{TeamTaskField::title, title},
                                 {TeamTaskField::createdAt, QStringLiteral("1700000000000")},
                                 {TeamTaskField::updatedAt, QStringLiteral("1700000000000")}}};
    }

    static TeamRemotePage workspacePage(qint64 pulledFrom, qint64 reached)
    {
        TeamRemotePage page;
        page.selfMemberID = QStringLiteral("bo");
        page.taskMutations = {taskCreate(QStringLiteral("t-op"), hlc(2000), QStringLiteral("Order antibodies"))};
        page.noteMutations = {create(QStringLiteral("n-op"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(3000),
                                     QStringLiteral("Group meeting moved"))};
        page.cursor = TeamPageCursor{pulledFrom, reached};
        return page;
    }
};

TEST_F(TeamApplyRemoteWorkspaceTest, aPageAppliesItsTasksAndNotesOnceAndReportsTheirStamps)
{
    const TeamRemoteApplyResult first = store().teamApplyRemote(workspacePage(0, 5));
    EXPECT_FALSE(first.cursorMoved);
    EXPECT_EQ(first.appliedStamps, (QStringList{hlc(2000), hlc(3000)}));
    EXPECT_EQ(value(QStringLiteral("SELECT title FROM team_tasks WHERE id = 'task-1'")), "Order antibodies");
    EXPECT_EQ(note(QStringLiteral("n1")).substr(0, 19), "Group meeting moved");
    EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("5"));

    // The same operations pulled again (after a replay) change nothing.
    const TeamRemoteApplyResult again = store().teamApplyRemote(workspacePage(5, 5));
    EXPECT_TRUE(again.appliedStamps.isEmpty());
    EXPECT_EQ(count(QStringLiteral("team_tasks")), 1);
}

TEST_F(TeamApplyRemoteWorkspaceTest, aStalePageWritesNoWorkspaceRecord)
{
    exec(QStringLiteral("INSERT INTO team_sync_meta (key, value) VALUES ('cursor', '9') "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    EXPECT_TRUE(store().teamApplyRemote(workspacePage(4, 5)).cursorMoved);
    EXPECT_EQ(count(QStringLiteral("team_tasks")), 0);
    EXPECT_EQ(note(QStringLiteral("n1")), "(no row)");
    EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("9"));
}

} // namespace
