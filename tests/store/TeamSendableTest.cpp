// Which queued operations may be pushed now, and their queue times.
#include "TeamCollabFixture.h"

namespace {

const QString general = QStringLiteral("general-id");

class TeamSendableTest : public TeamCollabTest
{
protected:
    static TeamOutboxSendableQuery everything()
    {
        TeamOutboxSendableQuery query;
        query.features = {true, true, true, true, true, false};
        query.taskWorkflows = true;
        query.channelLifecycle = true;
        query.channelArchive = true;
        return query;
    }

    static QByteArray messageCreate(const QString &id, const QString &channel)
    {
        return envelope(QStringLiteral("chatMessage"), id, QStringLiteral("create"),
                        {{"channelId", channel}, {"body", "hi"}});
    }
};

TEST_F(TeamSendableTest, boardOperationsWaitForAServerThatRunsBoards)
{
    queue(QStringLiteral("col"), QStringLiteral("column:c1"), QStringLiteral("tasks"),
          envelope(QStringLiteral("taskColumn"), QStringLiteral("c1"), QStringLiteral("create"), {}));
    queue(QStringLiteral("place"), QStringLiteral("t1"), QStringLiteral("tasks"),
          envelope(QStringLiteral("taskPlacement"), QStringLiteral("t1"), QStringLiteral("set"), {}));
    queue(QStringLiteral("task"), QStringLiteral("t2"), QStringLiteral("tasks"),
          envelope(QStringLiteral("task"), QStringLiteral("t2"), QStringLiteral("create"), {}));
    queue(QStringLiteral("garbled"), QStringLiteral("t3"), QStringLiteral("tasks"), QByteArrayLiteral("{oops"));

    TeamOutboxSendableQuery query = everything();
    EXPECT_EQ(store().teamOutboxSendableCount(query), 4);
    query.taskWorkflows = false;
    EXPECT_EQ(store().teamOutboxSendableCount(query), 2) << "an unreadable payload passes";
    EXPECT_EQ(store().teamOutboxCount({.tasks = true}), 4);
}

TEST_F(TeamSendableTest, selectedChannelAccessLimitsChatOperations)
{
    addMessage(QStringLiteral("m-dm"), QStringLiteral("dm:me:bo"));
    queue(QStringLiteral("channel"), QStringLiteral("c1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatChannel"), QStringLiteral("c1"), QStringLiteral("create"), {{"name", "bench"}}));
    queue(QStringLiteral("listed"), QStringLiteral("m1"), QStringLiteral("chat"), messageCreate("m1", "c1"));
    queue(QStringLiteral("unlisted"), QStringLiteral("m2"), QStringLiteral("chat"), messageCreate("m2", "c2"));
    queue(QStringLiteral("direct"), QStringLiteral("m3"), QStringLiteral("chat"), messageCreate("m3", "dm:me:bo"));
    queue(QStringLiteral("react-dm"), QStringLiteral("reaction:m-dm:me"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatReaction"), QStringLiteral("reaction:m-dm:me"), QStringLiteral("set"),
                   {{"messageId", "m-dm"}, {"reaction", "agree"}, {"active", "1"}}));
    queue(QStringLiteral("dm-channel"), QStringLiteral("dm:me:bo"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatChannel"), QStringLiteral("dm:me:bo"), QStringLiteral("set"), {}));
    queue(QStringLiteral("person"), QStringLiteral("p1"), QStringLiteral("people"), QByteArrayLiteral("{}"));

    TeamOutboxSendableQuery query = everything();
    EXPECT_EQ(store().teamOutboxSendableCount(query), 4) << "all but the conversation's three";

    query.channelAccess = {TeamSyncClient::MemberChannelAccess::Mode::selected, {QStringLiteral("c1")}, {}};
    EXPECT_EQ(store().teamOutboxSendableCount(query), 2) << "the listed channel's message and the person";

    query.channelAccess.conversationIds = {QStringLiteral("dm:me:bo")};
    EXPECT_EQ(store().teamOutboxSendableCount(query), 4)
        << "the conversation's message and reaction; never a channel operation";
}

TEST_F(TeamSendableTest, archivedChannelHoldsItsMessagesUntilTheArchivingIsSent)
{
    exec(QStringLiteral("INSERT INTO team_channels (id, name, archived, archived_op_id) VALUES ('c1', 'bench', 1, "
                        "'archive-op')"));
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    queue(QStringLiteral("archive-op"), QStringLiteral("c1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatChannel"), QStringLiteral("c1"), QStringLiteral("set"), {{"archived", "1"}}));
    queue(QStringLiteral("edit"), QStringLiteral("m1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatMessage"), QStringLiteral("m1"), QStringLiteral("set"), {{"body", "b"}}));
    queue(QStringLiteral("new"), QStringLiteral("m2"), QStringLiteral("chat"), messageCreate("m2", "c1"));

    TeamOutboxSendableQuery query = everything();
    EXPECT_EQ(store().teamOutboxSendableCount(query), 1) << "only the archiving itself";
    query.channelArchive = false;
    EXPECT_EQ(store().teamOutboxSendableCount(query), 0) << "an older server gets no archiving";

    query.channelArchive = true;
    exec(QStringLiteral("UPDATE team_channels SET archived = 0"));
    EXPECT_EQ(store().teamOutboxSendableCount(query), 1) << "the archiving is still on its way";
    store().teamMarkPushed({{QStringLiteral("archive-op"), 9}});
    EXPECT_EQ(store().teamOutboxSendableCount(query), 2);
}

TEST_F(TeamSendableTest, lifecycleHeldOperationsAndTheirDependentsWaitForSupport)
{
    queue(QStringLiteral("channel"), QStringLiteral("c1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatChannel"), QStringLiteral("c1"), QStringLiteral("create"), {{"name", "bench"}}));
    queue(QStringLiteral("m1"), QStringLiteral("m1"), QStringLiteral("chat"), messageCreate("m1", "c1"));
    queue(QStringLiteral("in-general"), QStringLiteral("m2"), QStringLiteral("chat"), messageCreate("m2", general));
    // The default channel's bootstrap create is queued under its own id.
    queue(general, general, QStringLiteral("chat"),
          envelope(QStringLiteral("chatChannel"), general, QStringLiteral("create"), {{"name", "General"}}));

    TeamOutboxSendableQuery query = everything();
    query.protectedChannelID = general;
    query.channelLifecycle = false;
    // The preparation pass runs first and flags the channel and its message.
    EXPECT_EQ(store().teamOutboxSendableCount(query), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, requires_channel_lifecycle FROM team_outbox ORDER BY enqueue_order")),
              "channel|1 / m1|1 / in-general|0 / general-id|0");
    query.channelLifecycle = true;
    EXPECT_EQ(store().teamOutboxSendableCount(query), 4);
}

TEST_F(TeamSendableTest, failuresPausesAndFeaturesNarrowTheCount)
{
    queue(QStringLiteral("p1-a"), QStringLiteral("p1"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    queue(QStringLiteral("p1-b"), QStringLiteral("p1"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    queue(QStringLiteral("p2"), QStringLiteral("p2"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    queue(QStringLiteral("proj"), QStringLiteral("pr1"), QStringLiteral("projects"), QByteArrayLiteral("{}"));
    queue(QStringLiteral("link"), QStringLiteral("l1"), QStringLiteral("labLinks"), QByteArrayLiteral("{}"));
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("p1-a"), 400, QStringLiteral("no")));

    TeamOutboxSendableQuery query = everything();
    EXPECT_EQ(store().teamOutboxSendableCount(query), 2) << "p2 and the project";
    query.pausedResourceOperationIDs = {QStringLiteral("proj")};
    EXPECT_EQ(store().teamOutboxSendableCount(query), 1);
    query.features.labLinks = true;
    exec(QStringLiteral("INSERT INTO addon_installations (addon_id, enabled, updated_at) VALUES ('lab-links', 1, 0)"));
    EXPECT_EQ(store().teamOutboxSendableCount(query), 2);
    EXPECT_EQ(store().teamOutboxSendableCount({}), 0);
}

TEST_F(TeamSendableTest, creationDatesOfPendingOperationsOnly)
{
    queue(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    clock().advance(std::chrono::seconds(30));
    queue(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    queue(QStringLiteral("c"), QStringLiteral("z"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    store().teamMarkPushed({{QStringLiteral("c"), 3}});

    QList<QDateTime> dates =
        store().teamOutboxCreationDates({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                         QStringLiteral("unknown")});
    std::sort(dates.begin(), dates.end());
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(dates, (QList<QDateTime>{start, start.addSecs(30)}));
    EXPECT_TRUE(store().teamOutboxCreationDates({}).isEmpty());
}

} // namespace
