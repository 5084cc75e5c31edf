#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

namespace {

using Field = TeamTaskField;

const QString kMe = QStringLiteral("me");

class TeamTaskAssignmentsTest : public TeamCollabTest
{
protected:
    static TeamTaskMutation createTask(const QString &taskID, qint64 millis)
    {
        return TeamTaskMutation{QStringLiteral("c-") + taskID,
                                taskID,
                                QStringLiteral("bob"),
                                TeamTaskMutation::Kind::create,
                                hlc(millis),
                                {{Field::title, QStringLiteral("Task ") + taskID},
                                 {Field::createdAt, QStringLiteral("1000")},
                                 {Field::updatedAt, QStringLiteral("1000")}}};
    }

    static TeamTaskMutation edit(const QString &opID, const QString &taskID, qint64 millis, Field field,
                                 const QString &value, const QString &author = QStringLiteral("bob"))
    {
        return TeamTaskMutation{opID,
                                taskID,
                                author,
                                TeamTaskMutation::Kind::set,
                                hlc(millis),
                                {{field, value}, {Field::updatedAt, QStringLiteral("2000")}}};
    }

    static TeamTaskMutation assign(const QString &opID, const QString &taskID, qint64 millis,
                                   const QString &assignee = kMe, const QString &author = QStringLiteral("bob"))
    {
        return edit(opID, taskID, millis, Field::assigneeMemberID, assignee, author);
    }

    // Applies the task operations of one pulled page as the page transaction
    // does: observe, merge, finish.
    static void applyPage(const QList<TeamTaskMutation> &page,
                          std::optional<TeamTaskAssignmentNotificationContext> context = std::nullopt,
                          bool allNotifiable = true)
    {
        if (allNotifiable && !context) {
            context = TeamTaskAssignmentNotificationContext{kMe, {}};
            for (const TeamTaskMutation &m : page)
                context->notifiableOpIDs.insert(m.opID);
        }
        EmailStoreTestAccess::inTransaction(store(), [&] {
            const TeamTaskAssignmentObservation observation =
                store().teamBeginTaskAssignmentObservation(page, kMe);
            for (const TeamTaskMutation &m : page)
                store().teamReduceTaskMutation(m);
            store().teamFinishTaskAssignmentObservation(observation, context, kMe);
        });
    }

    static QStringList take(int limit = 2000)
    {
        QStringList ops;
        for (const TeamTaskAssignmentNotification &n : store().teamTakeTaskAssignmentNotifications(kMe, limit))
            ops.append(n.opID);
        return ops;
    }
};

TEST_F(TeamTaskAssignmentsTest, TeammateAssignmentIsAnnouncedOnce)
{
    applyPage({createTask(QStringLiteral("t1"), 1000), assign(QStringLiteral("a1"), QStringLiteral("t1"), 2000)});
    const QList<TeamTaskAssignmentNotification> notices = store().teamTakeTaskAssignmentNotifications(kMe, 2000);
    EXPECT_EQ(notices, (QList<TeamTaskAssignmentNotification>{
                           {QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("Task t1"), QStringLiteral("bob")}}));
    EXPECT_TRUE(take().isEmpty());

    // The same page pulled again after a rewind announces nothing.
    store().teamResetLocalData();
    exec(QStringLiteral("INSERT INTO team_task_assignment_notifications (member_id, op_id, task_id, pending, "
                        "observed_at) VALUES ('me', 'a1', 't1', 0, 1)"));
    applyPage({createTask(QStringLiteral("t1"), 1000), assign(QStringLiteral("a1"), QStringLiteral("t1"), 2000)});
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(TeamTaskAssignmentsTest, AssignmentsThatDoNotStandOrAreNotNewAnnounceNothing)
{
    const struct
    {
        const char *name;
        QList<TeamTaskMutation> page;
    } pages[] = {
        {"assigned to myself", {createTask(QStringLiteral("t1"), 1000),
                                assign(QStringLiteral("a1"), QStringLiteral("t1"), 2000, kMe, kMe)}},
        {"reassigned in the same page", {createTask(QStringLiteral("t2"), 1000),
                                         assign(QStringLiteral("a2"), QStringLiteral("t2"), 2000),
                                         assign(QStringLiteral("a3"), QStringLiteral("t2"), 3000, QStringLiteral("cy"))}},
        {"completed in the same page", {createTask(QStringLiteral("t3"), 1000),
                                        assign(QStringLiteral("a4"), QStringLiteral("t3"), 2000),
                                        edit(QStringLiteral("s4"), QStringLiteral("t3"), 3000, Field::status,
                                             QStringLiteral("completed"))}},
    };
    for (const auto &page : pages) {
        applyPage(page.page);
        EXPECT_TRUE(take().isEmpty()) << page.name;
    }
    EXPECT_EQ(count(QStringLiteral("team_task_assignment_notifications")), 4);

    // Already this member's before the page.
    applyPage({assign(QStringLiteral("a5"), QStringLiteral("t1"), 4000)});
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(TeamTaskAssignmentsTest, OnlyOperationsTheEngineAllowsAreAnnounced)
{
    applyPage({createTask(QStringLiteral("t1"), 1000), createTask(QStringLiteral("t2"), 1000)});
    applyPage({assign(QStringLiteral("a1"), QStringLiteral("t1"), 2000)},
              TeamTaskAssignmentNotificationContext{kMe, {QStringLiteral("other")}});
    applyPage({assign(QStringLiteral("a2"), QStringLiteral("t2"), 2000)}, std::nullopt, false);
    EXPECT_EQ(count(QStringLiteral("team_task_assignment_notifications")), 2);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(TeamTaskAssignmentsTest, TakeClearsNoticesThatNoLongerStandAndHonoursTheLimit)
{
    applyPage({createTask(QStringLiteral("t1"), 1000), createTask(QStringLiteral("t2"), 1000),
               createTask(QStringLiteral("t3"), 1000), createTask(QStringLiteral("t4"), 1000)});
    for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}) {
        clock().advance(std::chrono::seconds(1));
        applyPage({assign(QStringLiteral("a") + id, QStringLiteral("t") + id, 2000)});
    }
    // Archived before it was taken.
    applyPage({edit(QStringLiteral("x"), QStringLiteral("t2"), 3000, Field::archived, QStringLiteral("1"))});

    EXPECT_EQ(take(2), (QStringList{"a1", "a3"}));
    EXPECT_EQ(count(QStringLiteral("team_task_assignment_notifications"), QStringLiteral("pending = 1")), 1);
    EXPECT_EQ(take(), QStringList{"a4"});
}

TEST_F(TeamTaskAssignmentsTest, InvalidMemberIDDoesNothing)
{
    for (const QString &member : {QStringLiteral("with space"), QString(257, QLatin1Char('m'))}) {
        const TeamTaskAssignmentObservation observation = EmailStoreTestAccess::inTransaction(store(), [&] {
            return store().teamBeginTaskAssignmentObservation({assign(QStringLiteral("a1"), QStringLiteral("t1"), 2000)},
                                                              member);
        });
        EXPECT_TRUE(observation.before.isEmpty() && observation.newlySeen.isEmpty());
        EXPECT_TRUE(store().teamTakeTaskAssignmentNotifications(member, 10).isEmpty());
    }
    EXPECT_EQ(count(QStringLiteral("team_task_assignment_notifications")), 0);
}

TEST_F(TeamTaskAssignmentsTest, HistoryFloorIsKeptFromTheFirstHead)
{
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(std::nullopt), std::nullopt);
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(-1), std::nullopt);
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(40), 40);
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(90), 40);
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(std::nullopt), 40);
    setMeta(QStringLiteral("team-tasks-assignment-history-floor"), QStringLiteral("+7"));
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(std::nullopt), 7);
    setMeta(QStringLiteral("team-tasks-assignment-history-floor"), QStringLiteral("7x"));
    EXPECT_EQ(store().teamTaskAssignmentHistoryFloor(std::nullopt), std::nullopt);
}

} // namespace
