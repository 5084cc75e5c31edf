#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

#include <QJsonObject>

namespace {

using Field = TeamTaskField;
using TeamTasksKind = TeamTaskMutation::Kind;

class TeamTasksTest : public TeamCollabTest
{
protected:
    static TeamTaskMutation create(const QString &opID, qint64 millis, const QString &title,
                                   const QString &taskID = QStringLiteral("task-1"))
    {
        return TeamTaskMutation{opID,
                                taskID,
                                QStringLiteral("ann"),
                                TeamTasksKind::create,
                                hlc(millis),
                                {{Field::title, title},
                                 {Field::createdAt, QStringLiteral("1700000000000")},
                                 {Field::updatedAt, QStringLiteral("1700000000000")}}};
    }

    static TeamTaskMutation set(const QString &opID, const QString &stamp, QMap<Field, QString> fields,
                                const QString &taskID = QStringLiteral("task-1"))
    {
        fields.insert(Field::updatedAt, QStringLiteral("1700000100000"));
        return TeamTaskMutation{opID, taskID, QStringLiteral("bob"), TeamTasksKind::set, stamp, fields};
    }

    static QByteArray payloadOf(const TeamTaskMutation &m)
    {
        QJsonObject fields;
        for (auto it = m.fields.begin(); it != m.fields.end(); ++it)
            fields.insert(toRaw(it.key()), it.value());
        return envelope(QStringLiteral("task"), m.itemID, toRaw(m.kind), fields, m.hlc);
    }

    static bool reduce(const TeamTaskMutation &m)
    {
        return EmailStoreTestAccess::inTransaction(store(), [&] { return store().teamReduceTaskMutation(m); });
    }

    static bool enqueue(const TeamTaskMutation &m) { return store().teamEnqueueTaskMutation(m, payloadOf(m)); }

    static QString title(const QString &taskID = QStringLiteral("task-1"))
    {
        return value(QStringLiteral("SELECT title FROM team_tasks WHERE id = ?"), {taskID});
    }
};

// Two edits with the same stamp are settled by the op id, so devices that
// receive them in opposite orders agree.
TEST_F(TeamTasksTest, EqualStampsAreSettledByOpIDInEitherOrder)
{
    const TeamTaskMutation low = set(QStringLiteral("op-a"), hlc(5000), {{Field::title, QStringLiteral("From A")}});
    const TeamTaskMutation high = set(QStringLiteral("op-b"), hlc(5000), {{Field::title, QStringLiteral("From B")}});
    const struct
    {
        TeamTaskMutation first;
        TeamTaskMutation second;
        bool secondWins;
    } orders[] = {{low, high, true}, {high, low, false}};
    for (const auto &order : orders) {
        SCOPED_TRACE(order.first.opID.toStdString());
        store().teamResetLocalData();
        ASSERT_TRUE(reduce(create(QStringLiteral("op-c"), 1000, QStringLiteral("Start"))));
        EXPECT_TRUE(reduce(order.first));
        EXPECT_EQ(reduce(order.second), order.secondWins);
        EXPECT_EQ(title(), QStringLiteral("From B"));
        EXPECT_EQ(value(QStringLiteral("SELECT op_id FROM team_task_field_versions WHERE field = 'title'")),
                  QStringLiteral("op-b"));
    }
}

TEST_F(TeamTasksTest, EditsBeforeTheCreateAreStagedThenAppliedInClockOrder)
{
    EXPECT_FALSE(reduce(set(QStringLiteral("s2"), hlc(3000), {{Field::title, QStringLiteral("Later")}})));
    EXPECT_FALSE(reduce(set(QStringLiteral("s1"), hlc(2000), {{Field::title, QStringLiteral("Earlier")},
                                                               {Field::status, QStringLiteral("inProgress")}})));
    EXPECT_EQ(count(QStringLiteral("team_task_operations"), QStringLiteral("applied = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("team_tasks")), 0);

    EXPECT_TRUE(reduce(create(QStringLiteral("c"), 1000, QStringLiteral("Created"))));
    EXPECT_EQ(title(), QStringLiteral("Later"));
    EXPECT_EQ(value(QStringLiteral("SELECT status FROM team_tasks")), QStringLiteral("inProgress"));
    EXPECT_EQ(count(QStringLiteral("team_task_operations"), QStringLiteral("applied = 0")), 0);
    // A second delivery of a merged operation does nothing.
    EXPECT_FALSE(reduce(set(QStringLiteral("s2"), hlc(3000), {{Field::title, QStringLiteral("Later")}})));
}

TEST_F(TeamTasksTest, OnlyTheFirstCreateFoundsATaskAndOpIDsKeepTheirContent)
{
    ASSERT_TRUE(reduce(create(QStringLiteral("c1"), 1000, QStringLiteral("First"))));
    EXPECT_FALSE(reduce(create(QStringLiteral("c2"), 9000, QStringLiteral("Second"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT title, create_op_id, author_member_id FROM team_tasks")), "First|c1|ann");

    const TeamTaskMutation edit = set(QStringLiteral("s"), hlc(2000), {{Field::title, QStringLiteral("Edit")}});
    TeamTaskMutation reused = edit;
    reused.fields[Field::title] = QStringLiteral("Other content");
    EXPECT_TRUE(reduce(edit));
    EXPECT_FALSE(reduce(reused)); // an op id names one content for ever
    EXPECT_EQ(title(), QStringLiteral("Edit"));
}

TEST_F(TeamTasksTest, LocalEditIsWrittenAndQueuedInOneTransaction)
{
    ASSERT_TRUE(enqueue(create(QStringLiteral("c"), 1000, QStringLiteral("Plan"))));
    const TeamTaskMutation edit = set(QStringLiteral("s"), hlc(2000), {{Field::title, QStringLiteral("Plan B")}});

    // The outbox refuses the row: the mirror change is rolled back with it.
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON team_outbox "
                        "BEGIN SELECT RAISE(ABORT, 'outbox refused'); END"));
    EXPECT_EQ(storeErrorOf([&] { enqueue(edit); }), "outbox refused");
    exec(QStringLiteral("DROP TRIGGER refuse_outbox"));
    EXPECT_EQ(title(), QStringLiteral("Plan"));
    EXPECT_EQ(count(QStringLiteral("team_task_operations"), QStringLiteral("op_id = 's'")), 0);

    EXPECT_TRUE(enqueue(edit));
    EXPECT_TRUE(enqueue(edit)); // a retry is answered from the outbox
    EXPECT_EQ(title(), QStringLiteral("Plan B"));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, feature, is_entity_create FROM team_outbox "
                                  "ORDER BY enqueue_order")),
              "c|task-1|tasks|1 / s|task-1|tasks|0");
}

TEST_F(TeamTasksTest, RefusedLocalOperationsLeaveNothingBehind)
{
    // An edit of a task this store does not hold is not staged.
    EXPECT_FALSE(enqueue(set(QStringLiteral("s0"), hlc(2000), {{Field::title, QStringLiteral("X")}})));
    ASSERT_TRUE(reduce(create(QStringLiteral("c"), 1000, QStringLiteral("Plan"))));
    ASSERT_TRUE(reduce(set(QStringLiteral("s1"), hlc(5000), {{Field::title, QStringLiteral("Newer")}})));
    // Every field loses to a newer stored version.
    const TeamTaskMutation stale = set(QStringLiteral("s2"), hlc(3000), {{Field::title, QStringLiteral("Stale")}});
    EXPECT_FALSE(enqueue(stale));
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
    EXPECT_EQ(count(QStringLiteral("team_task_operations"), QStringLiteral("op_id IN ('s0', 's2')")), 0);

    // Oversized envelopes fail before anything else is looked at.
    EXPECT_EQ(storeErrorOf([&] { store().teamEnqueueTaskMutation(stale, QByteArray(65537, ' ')); }),
              "This collaboration change exceeds the 64 KiB limit. Shorten it and try again.");
}

TEST_F(TeamTasksTest, EnvelopeMustEncodeExactlyTheOperation)
{
    const TeamTaskMutation m = set(QStringLiteral("s"), hlc(2000, 1, QStringLiteral("dev-b")),
                                   {{Field::status, QStringLiteral("completed")}});
    EXPECT_TRUE(EmailStore::teamTaskPayload(payloadOf(m), m));
    const QByteArray good = payloadOf(m);
    const struct
    {
        const char *name;
        QByteArray payload;
    } refused[] = {
        {"boolean v", QByteArray(good).replace("\"v\":1", "\"v\":true")},
        {"extra key", QByteArray(good).replace("{\"deviceId\"", "{\"x\":1,\"deviceId\"")},
        {"other device", QByteArray(good).replace("\"deviceId\":\"dev-b\"", "\"deviceId\":\"dev-c\"")},
        {"other field value", QByteArray(good).replace("completed", "open")},
        {"other entity", QByteArray(good).replace("\"task\"", "\"labLink\"")},
        {"not json", QByteArrayLiteral("{")},
    };
    for (const auto &row : refused)
        EXPECT_FALSE(EmailStore::teamTaskPayload(row.payload, m)) << row.name;
}

TEST_F(TeamTasksTest, ListingOrdersTasksAndReportsSyncStateAndCompletion)
{
    const auto createWith = [](const QString &id, qint64 millis, QMap<Field, QString> extra) {
        TeamTaskMutation m = create(QStringLiteral("c-") + id, millis, QStringLiteral("Task ") + id, id);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.fields.insert(it.key(), it.value());
        return m;
    };
    ASSERT_TRUE(reduce(createWith(QStringLiteral("a"), 1000, {{Field::dueDate, QStringLiteral("2026-05-01")}})));
    ASSERT_TRUE(reduce(createWith(QStringLiteral("b"), 1000, {{Field::dueDate, QStringLiteral("2026-04-01")}})));
    ASSERT_TRUE(reduce(createWith(QStringLiteral("c"), 1000, {})));
    ASSERT_TRUE(reduce(createWith(QStringLiteral("d"), 1000, {{Field::status, QStringLiteral("completed")}})));
    ASSERT_TRUE(reduce(createWith(QStringLiteral("e"), 1000, {})));
    ASSERT_TRUE(reduce(set(QStringLiteral("arch"), hlc(2000), {{Field::archived, QStringLiteral("1")}},
                           QStringLiteral("e"))));
    queue(QStringLiteral("q-c"), QStringLiteral("c"), QStringLiteral("tasks"), QByteArrayLiteral("{}"));
    queue(QStringLiteral("q-b"), QStringLiteral("b"), QStringLiteral("tasks"), QByteArrayLiteral("{}"));
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("q-b"), 400, QStringLiteral("rejected")));

    QStringList order;
    QStringList states;
    const QList<TeamTaskItem> tasks = store().teamTasks(true);
    for (const TeamTaskItem &task : tasks) {
        order.append(task.id);
        states.append(toRaw(task.syncState));
    }
    EXPECT_EQ(order, (QStringList{"b", "a", "c", "d", "e"}));
    EXPECT_EQ(states, (QStringList{"failed", "synced", "pending", "synced", "synced"}));
    EXPECT_EQ(store().teamTasks(false).size(), 4);

    const TeamTaskItem &completed = tasks.at(3);
    EXPECT_EQ(completed.status, TeamTaskStatus::completed);
    ASSERT_TRUE(completed.completedAt.has_value());
    EXPECT_EQ(completed.completedAt->toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(completed.statusVersion, (TeamTaskRegisterVersion{hlc(1000), QStringLiteral("c-d")}));
    EXPECT_FALSE(tasks.at(0).completedAt.has_value());
    EXPECT_EQ(tasks.at(0).createdAt.toMSecsSinceEpoch(), 1700000000000);
    EXPECT_TRUE(tasks.at(4).isArchived);
}

} // namespace
