#include "TeamChatFixture.h"

#include "EmailStoreTestAccess.h"

#include <QJsonObject>

namespace {

class TeamChannelsTest : public TeamChatStoreTest
{
protected:
    static TeamChannelMutation mutation(TeamChannelMutation::Kind kind, const QString &channel, qint64 millis,
                                        const QString &opID)
    {
        TeamChannelMutation result;
        result.opID = opID;
        result.channelID = channel;
        result.authorMemberID = QStringLiteral("me");
        result.kind = kind;
        result.hlc = stamp(millis);
        return result;
    }

    static TeamChannelMutation create(const QString &channel, const QString &name, qint64 millis = 1000,
                                      const QString &opID = QString())
    {
        TeamChannelMutation result = mutation(TeamChannelMutation::Kind::create, channel, millis,
                                              opID.isEmpty() ? QStringLiteral("op-") + channel : opID);
        result.name = name;
        return result;
    }

    static TeamChannelMutation rename(const QString &channel, const QString &name, qint64 millis, const QString &opID)
    {
        TeamChannelMutation result = mutation(TeamChannelMutation::Kind::set, channel, millis, opID);
        result.name = name;
        return result;
    }

    static QByteArray payloadOf(const TeamChannelMutation &m)
    {
        QJsonObject fields;
        if (m.name)
            fields.insert(QStringLiteral("name"), *m.name);
        if (m.description)
            fields.insert(QStringLiteral("description"), *m.description);
        if (m.archived)
            fields.insert(QStringLiteral("archived"), *m.archived ? QStringLiteral("1") : QStringLiteral("0"));
        return envelope(QStringLiteral("chatChannel"), m.channelID, toRaw(m.kind), m.hlc, fields);
    }

    bool enqueue(const TeamChannelMutation &m, const std::optional<QString> &protectedChannel = kGeneral)
    {
        return store->teamEnqueueChannelMutation(m, protectedChannel, payloadOf(m));
    }

    bool merge(const TeamChannelMutation &m)
    {
        return EmailStoreTestAccess::reduceChannelMutation(*store, m, kGeneral);
    }

    QString channelRow(const QString &id)
    {
        return value("SELECT name || '|' || created || '|' || deleted || '|' || archived || '|' || name_op_id "
                     "FROM team_channels WHERE id = ?",
                     {id});
    }
};

TEST_F(TeamChannelsTest, CreatingAChannelStoresItAndQueuesItsOperation)
{
    TeamChannelMutation make = create(QStringLiteral("c1"), QStringLiteral("cell-culture"));
    make.description = QStringLiteral("  Passages and media  ");
    make.researchTools = true;
    ASSERT_TRUE(enqueue(make));

    EXPECT_EQ(store->teamChannels(), (QList<TeamChannel>{{QStringLiteral("c1"), QStringLiteral("cell-culture"),
                                                           QStringLiteral("Passages and media"), true, false}}));
    EXPECT_EQ(value("SELECT entity_id || '|' || feature || '|' || is_entity_create || '|' || "
                    "requires_channel_lifecycle FROM team_outbox WHERE op_id = 'op-c1'"),
              "c1|chat|1|1");
    // Queuing the same operation again succeeds without a second row; the
    // same op id with another payload is refused.
    EXPECT_TRUE(enqueue(make));
    EXPECT_FALSE(store->teamEnqueueChannelMutation(make, kGeneral, payloadOf(make) + " "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 1);
}

TEST_F(TeamChannelsTest, AuthoredNamesMustBeNormalisedAndUnique)
{
    ASSERT_TRUE(enqueue(create(QStringLiteral("c1"), QStringLiteral("assays"))));
    ASSERT_TRUE(enqueue(create(QStringLiteral("c2"), QStringLiteral("old-stuff"))));
    TeamChannelMutation archive = mutation(TeamChannelMutation::Kind::set, QStringLiteral("c2"), 2000,
                                           QStringLiteral("op-archive"));
    archive.archived = true;
    ASSERT_TRUE(enqueue(archive));
    ASSERT_TRUE(enqueue(create(QStringLiteral("c3"), QStringLiteral("gone"))));
    ASSERT_TRUE(enqueue(mutation(TeamChannelMutation::Kind::delete_, QStringLiteral("c3"), 2000,
                                 QStringLiteral("op-del"))));

    const std::string taken = "A channel with that name already exists.";
    EXPECT_EQ(storeErrorOf([&] { enqueue(create(QStringLiteral("c4"), QStringLiteral("General"))); }), taken);
    EXPECT_EQ(storeErrorOf([&] { enqueue(create(QStringLiteral("c4"), QStringLiteral("#general"))); }), taken);
    EXPECT_EQ(storeErrorOf([&] { enqueue(rename(QStringLiteral("c1"), QStringLiteral("old-stuff"), 3000,
                                                QStringLiteral("op-r1"))); }),
              taken);
    // The name of a deleted channel is free again.
    EXPECT_TRUE(enqueue(rename(QStringLiteral("c1"), QStringLiteral("gone"), 3000, QStringLiteral("op-r2"))));
    // Not in normalised form: refused without an error.
    EXPECT_FALSE(enqueue(create(QStringLiteral("c5"), QStringLiteral("Cell Culture"))));
    EXPECT_TRUE(enqueue(create(QStringLiteral("c5"), QStringLiteral("cell-culture"))));
    // Without a default channel, "general" is an ordinary name.
    EXPECT_TRUE(enqueue(create(QStringLiteral("c6"), QStringLiteral("general")), std::nullopt));
}

TEST_F(TeamChannelsTest, TheDefaultChannelIsDescribedButNeverRenamedArchivedOrDeleted)
{
    // Its bootstrap create (op id = channel id, name "General") needs no
    // lifecycle support on the server.
    ASSERT_TRUE(enqueue(create(kGeneral, QStringLiteral("General"), 1000, kGeneral)));
    EXPECT_EQ(channelRow(kGeneral), "General|1|0|0|general-id");
    EXPECT_EQ(value("SELECT requires_channel_lifecycle FROM team_outbox"), "0");

    EXPECT_FALSE(enqueue(rename(kGeneral, QStringLiteral("town-square"), 2000, QStringLiteral("op-1"))));
    TeamChannelMutation archive = mutation(TeamChannelMutation::Kind::set, kGeneral, 2000, QStringLiteral("op-2"));
    archive.archived = true;
    EXPECT_FALSE(enqueue(archive));
    EXPECT_FALSE(enqueue(mutation(TeamChannelMutation::Kind::delete_, kGeneral, 2000, QStringLiteral("op-3"))));
    TeamChannelMutation describe = mutation(TeamChannelMutation::Kind::set, kGeneral, 2000, QStringLiteral("op-4"));
    describe.description = QStringLiteral("Everyone");
    EXPECT_TRUE(enqueue(describe));
    EXPECT_EQ(value("SELECT description FROM team_channels"), "Everyone");
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 2);
}

TEST_F(TeamChannelsTest, IdentityLimitsAndMissingChannelsAreRefused)
{
    EXPECT_FALSE(enqueue(create(QStringLiteral("c1"), QStringLiteral("a"), 1000, QString(65, u'o'))));
    TeamChannelMutation longClock = create(QStringLiteral("c1"), QStringLiteral("a"));
    longClock.hlc = stamp(1000, QString(494, u'd'));
    ASSERT_EQ(longClock.hlc.size(), 513);
    EXPECT_FALSE(enqueue(longClock));
    EXPECT_FALSE(store->teamEnqueueChannelMutation(create(QStringLiteral("c1"), QStringLiteral("a")), kGeneral, {}));
    // A change needs a visible channel.
    EXPECT_FALSE(enqueue(rename(QStringLiteral("nowhere"), QStringLiteral("x"), 1000, QStringLiteral("op-x"))));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_channels"), 0);

    EXPECT_TRUE(enqueue(create(QStringLiteral("c1"), QStringLiteral("a"), 1000, QString(64, u'o'))));
}

TEST_F(TeamChannelsTest, PulledChangesMergePropertyByProperty)
{
    // A rename that arrives before the create leaves an invisible placeholder.
    EXPECT_TRUE(merge(rename(QStringLiteral("c1"), QStringLiteral("renamed"), 5000, QStringLiteral("op-r"))));
    EXPECT_EQ(channelRow(QStringLiteral("c1")), "renamed|0|0|0|op-r");
    EXPECT_TRUE(store->teamChannels().isEmpty());
    // The older create makes it visible but keeps the newer name.
    EXPECT_TRUE(merge(create(QStringLiteral("c1"), QStringLiteral("original"), 1000)));
    EXPECT_EQ(channelRow(QStringLiteral("c1")), "renamed|1|0|0|op-r");

    // Equal stamps: the greater op id wins in either order.
    EXPECT_TRUE(merge(rename(QStringLiteral("c1"), QStringLiteral("zeta"), 6000, QStringLiteral("op-b"))));
    EXPECT_FALSE(merge(rename(QStringLiteral("c1"), QStringLiteral("alpha"), 6000, QStringLiteral("op-a"))));
    EXPECT_EQ(channelRow(QStringLiteral("c1")), "zeta|1|0|0|op-b");

    // Another property with an older stamp still applies: its own clock.
    TeamChannelMutation archive = mutation(TeamChannelMutation::Kind::set, QStringLiteral("c1"), 100,
                                           QStringLiteral("op-z"));
    archive.archived = true;
    EXPECT_TRUE(merge(archive));
    EXPECT_EQ(channelRow(QStringLiteral("c1")), "zeta|1|0|1|op-b");
    // A change without any property is refused.
    EXPECT_FALSE(merge(mutation(TeamChannelMutation::Kind::set, QStringLiteral("c1"), 9000, QStringLiteral("op-n"))));
}

TEST_F(TeamChannelsTest, DeletionsMoveForwardAndOnlyTheDefaultChannelReturns)
{
    ASSERT_TRUE(merge(create(QStringLiteral("c1"), QStringLiteral("lab"))));
    EXPECT_TRUE(merge(mutation(TeamChannelMutation::Kind::delete_, QStringLiteral("c1"), 5000, QStringLiteral("d1"))));
    EXPECT_TRUE(merge(mutation(TeamChannelMutation::Kind::delete_, QStringLiteral("c1"), 6000, QStringLiteral("d2"))));
    EXPECT_FALSE(merge(mutation(TeamChannelMutation::Kind::delete_, QStringLiteral("c1"), 4000, QStringLiteral("d3"))));
    EXPECT_EQ(value("SELECT delete_hlc || '|' || delete_op_id FROM team_channels"),
              QStringLiteral("%1|d2").arg(stamp(6000)));
    // A deleted ordinary channel stays deleted.
    merge(create(QStringLiteral("c1"), QStringLiteral("lab"), 7000, QStringLiteral("again")));
    EXPECT_EQ(value("SELECT deleted FROM team_channels WHERE id = 'c1'"), "1");

    // A deletion stored for the default channel is cleared by its create.
    addChannel({kGeneral, QStringLiteral("General"), true, true});
    EXPECT_TRUE(merge(create(kGeneral, QStringLiteral("General"), 8000, kGeneral)));
    EXPECT_EQ(value("SELECT deleted || '|' || delete_hlc FROM team_channels WHERE id = ?", {kGeneral}), "0|");
}

TEST_F(TeamChannelsTest, DeletingAChannelSetsAsideItsQueuedMessages)
{
    ASSERT_TRUE(enqueue(create(QStringLiteral("c1"), QStringLiteral("lab"))));
    TeamChatMessage message;
    message.id = QStringLiteral("m1");
    message.channelId = QStringLiteral("c1");
    message.body = QStringLiteral("hi");
    message.sentAt = clock->now();
    store->teamEnqueueMessage(message, QStringLiteral("m1"),
                              envelope(QStringLiteral("chatMessage"), QStringLiteral("m1"), QStringLiteral("create"),
                                       stamp(1500), {{QStringLiteral("channelId"), QStringLiteral("c1")},
                                                     {QStringLiteral("body"), QStringLiteral("hi")}}),
                              kGeneral, std::nullopt);
    ASSERT_TRUE(enqueue(mutation(TeamChannelMutation::Kind::delete_, QStringLiteral("c1"), 2000,
                                 QStringLiteral("op-del"))));
    EXPECT_EQ(value("SELECT quote(failed_status) FROM team_outbox WHERE op_id = 'm1'"), "410");
    // The channel's own operations are still sent.
    EXPECT_EQ(value("SELECT group_concat(op_id) FROM (SELECT op_id FROM team_outbox WHERE failed_at IS NULL "
                    "ORDER BY enqueue_order)"),
              "op-c1,op-del");
}

TEST_F(TeamChannelsTest, TheRetainedDefaultCreateRestoresTheChannel)
{
    const QByteArray create = envelope(QStringLiteral("chatChannel"), kGeneral, QStringLiteral("create"), stamp(1000),
                                       {{QStringLiteral("name"), QStringLiteral("General")},
                                        {QStringLiteral("description"), QStringLiteral(" Lab-wide ")}});
    exec("INSERT INTO team_outbox (op_id, entity_id, payload, created_at, pushed_seq, enqueue_order) "
         "VALUES (?, ?, ?, 0, 7, 1)",
         {kGeneral, kGeneral, create});
    EXPECT_TRUE(store->teamRestoreRetainedDefaultChannel(kGeneral, QStringLiteral("me"), kGeneral));
    EXPECT_EQ(store->teamChannels(),
              (QList<TeamChannel>{{kGeneral, QStringLiteral("General"), QStringLiteral("Lab-wide"), false, false}}));
    // Visible already: still true.
    EXPECT_TRUE(store->teamRestoreRetainedDefaultChannel(kGeneral, QStringLiteral("me"), kGeneral));
    // The op id must be the channel id.
    EXPECT_FALSE(store->teamRestoreRetainedDefaultChannel(QStringLiteral("other"), QStringLiteral("me"), kGeneral));
}

TEST_F(TeamChannelsTest, ARetainedCreateOfAnotherNameRestoresNothing)
{
    for (const char *payload : {"General ", "general"}) {
        SCOPED_TRACE(payload);
        exec("DELETE FROM team_outbox");
        exec("INSERT INTO team_outbox (op_id, entity_id, payload, created_at, enqueue_order) VALUES (?, ?, ?, 0, 1)",
             {kGeneral, kGeneral,
              envelope(QStringLiteral("chatChannel"), kGeneral, QStringLiteral("create"), stamp(1000),
                       {{QStringLiteral("name"), QString::fromUtf8(payload)}})});
        EXPECT_FALSE(store->teamRestoreRetainedDefaultChannel(kGeneral, QStringLiteral("me"), kGeneral));
    }
    exec("UPDATE team_outbox SET payload = ?", {QByteArray("not json")});
    EXPECT_FALSE(store->teamRestoreRetainedDefaultChannel(kGeneral, QStringLiteral("me"), kGeneral));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_channels"), 0);
}

} // namespace
