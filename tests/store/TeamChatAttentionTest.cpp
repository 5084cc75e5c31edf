#include "TeamChatFixture.h"

namespace {

using Access = TeamSyncClient::MemberChannelAccess;

Access everyChannel()
{
    return Access{Access::Mode::all, {}, {}};
}

TeamAttentionRecord record(const QString &kind, const QString &target, bool value, const QString &hlc,
                           const QString &opId)
{
    return {kind, target, value, hlc, opId};
}

class TeamChatAttentionTest : public TeamChatStoreTest
{
protected:
    void SetUp() override
    {
        TeamChatStoreTest::SetUp();
        addChannel({kLab});
    }

    QString attention(const QString &kind, const QString &target)
    {
        return value("SELECT value || '|' || pending || '|' || blocked || '|' || hlc || '|' || op_id "
                     "FROM team_chat_attention WHERE kind = ? AND target_id = ?",
                     {kind, target});
    }

    void seedRecord(const QString &kind, const QString &target, const QString &hlc, const QString &opId,
                    bool pending = true, bool value = true)
    {
        exec("INSERT INTO team_chat_attention (kind, target_id, value, hlc, op_id, pending, blocked) "
             "VALUES (?, ?, ?, ?, ?, ?, 0)",
             {kind, target, value, hlc, opId, pending});
    }

    QStringList batchTargets(const Access &access = everyChannel())
    {
        QStringList targets;
        for (const TeamAttentionRecord &r : store->teamAttentionBatch(access))
            targets << r.kind + u':' + r.targetId;
        return targets;
    }
};

TEST_F(TeamChatAttentionTest, MigrationTurnsOldStateIntoRecordsOnce)
{
    exec("INSERT INTO team_sync_meta (key, value) VALUES ('attention-applying', '1')"); // keep triggers quiet
    exec("INSERT INTO team_chat_reads (message_id, read_at) VALUES ('m1', 1)");
    exec("INSERT INTO team_chat_stars (message_id, starred_at) VALUES ('m2', 1)");
    exec("DELETE FROM team_sync_meta");
    seedRecord(QStringLiteral("mute"), QStringLiteral("kept"), stamp(5), QStringLiteral("op-kept"), false, false);

    store->teamPrepareAttention({QStringLiteral("kept"), QStringLiteral("noisy")});
    EXPECT_EQ(attention(QStringLiteral("read"), QStringLiteral("m1")).section(u'|', 0, 3),
              "1|1|0|0000000000000-0000-migration");
    EXPECT_EQ(attention(QStringLiteral("saved"), QStringLiteral("m2")).section(u'|', 0, 3),
              "1|1|0|0000000000000-0000-migration");
    EXPECT_EQ(attention(QStringLiteral("mute"), QStringLiteral("kept")),
              QStringLiteral("0|0|0|%1|op-kept").arg(stamp(5)));
    const QString muteOp = attention(QStringLiteral("mute"), QStringLiteral("noisy")).section(u'|', 4);
    EXPECT_EQ(muteOp.size(), 36);
    EXPECT_EQ(muteOp, muteOp.toLower());

    // Once migrated, later calls change nothing.
    exec("DELETE FROM team_chat_attention");
    store->teamPrepareAttention({QStringLiteral("noisy")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_attention"), 0);
}

TEST_F(TeamChatAttentionTest, LocalChangesAreStampedAfterEveryStoredRecord)
{
    // A record pulled from a device whose clock runs far ahead.
    seedRecord(QStringLiteral("follow"), QStringLiteral("x"), stamp(9999999999999 - 5, QStringLiteral("other")),
               QStringLiteral("op-x"), false);
    store->teamSetAttention(QStringLiteral("mute"), kLab, true);
    EXPECT_EQ(attention(QStringLiteral("mute"), kLab).section(u'|', 0, 3),
              "1|1|0|9999999999995-0000-native");

    exec("DELETE FROM team_chat_attention");
    store->teamSetAttention(QStringLiteral("follow"), QStringLiteral("root"), true);
    const qint64 nowMillis = clock->now().toSecsSinceEpoch() * 1000;
    EXPECT_EQ(attention(QStringLiteral("follow"), QStringLiteral("root")).section(u'|', 3, 3),
              QStringLiteral("%1-0000-native").arg(nowMillis, 13, 10, QLatin1Char('0')));

    // Undoing a mark keeps the row with value 0, pending again.
    exec("UPDATE team_chat_attention SET pending = 0, blocked = 1");
    store->teamSetAttention(QStringLiteral("follow"), QStringLiteral("root"), false);
    EXPECT_EQ(attention(QStringLiteral("follow"), QStringLiteral("root")).section(u'|', 0, 2), "0|1|0");
    EXPECT_TRUE(store->teamAttentionIDs(QStringLiteral("follow")).isEmpty());

    for (const auto &[kind, target] : {std::pair{QStringLiteral("read"), QStringLiteral("m")},
                                       std::pair{QStringLiteral("saved"), QStringLiteral("m")},
                                       std::pair{QStringLiteral("mute"), QString(257, u'c')},
                                       std::pair{QStringLiteral("mute"), QString()}})
        store->teamSetAttention(kind, target, true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_attention"), 1);
}

TEST_F(TeamChatAttentionTest, ACursorBelongsToItsAccessKey)
{
    seedRecord(QStringLiteral("mute"), kLab, stamp(1), QStringLiteral("op-1"));
    exec("UPDATE team_chat_attention SET blocked = 1");
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("all")), 0);
    EXPECT_EQ(value("SELECT blocked FROM team_chat_attention"), "0");

    exec("UPDATE team_sync_meta SET value = '+42' WHERE key = 'attention-cursor'");
    exec("UPDATE team_chat_attention SET blocked = 1");
    // The same key again: the cursor and the blocks stay.
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("all")), 42);
    EXPECT_EQ(value("SELECT blocked FROM team_chat_attention"), "1");
    exec("UPDATE team_sync_meta SET value = '4x' WHERE key = 'attention-cursor'");
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("all")), 0);
    // Another key restarts from the beginning.
    exec("UPDATE team_sync_meta SET value = '42' WHERE key = 'attention-cursor'");
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("selected:lab")), 0);
}

TEST_F(TeamChatAttentionTest, BatchesHoldOnlyRecordsTheServerCanPlace)
{
    addChannel({QStringLiteral("gone"), QString(), true, true});
    addChannel({QStringLiteral("dm:ann")});
    addMessage({QStringLiteral("acked"), kLab, QString(), 1});
    addMessage({QStringLiteral("unsent"), kLab, QString(), std::nullopt});
    addMessage({QStringLiteral("in-gone"), QStringLiteral("gone"), QString(), 2});
    seedRecord(QStringLiteral("read"), QStringLiteral("acked"), stamp(3), QStringLiteral("b"));
    seedRecord(QStringLiteral("read"), QStringLiteral("unsent"), stamp(1), QStringLiteral("c"));
    seedRecord(QStringLiteral("follow"), QStringLiteral("in-gone"), stamp(1), QStringLiteral("d"));
    seedRecord(QStringLiteral("mute"), kLab, stamp(2), QStringLiteral("e"));
    seedRecord(QStringLiteral("mute"), QStringLiteral("dm:ann"), stamp(2), QStringLiteral("a"));
    seedRecord(QStringLiteral("saved"), QStringLiteral("acked"), stamp(4), QStringLiteral("f"), false);

    EXPECT_EQ(batchTargets(), (QStringList{"mute:lab", "read:acked"}));
    EXPECT_EQ(batchTargets(Access{Access::Mode::all, {}, {QStringLiteral("dm:ann")}}),
              (QStringList{"mute:dm:ann", "mute:lab", "read:acked"}));
    EXPECT_TRUE(batchTargets(Access{Access::Mode::selected, {}, {}}).isEmpty());
    EXPECT_EQ(batchTargets(Access{Access::Mode::selected, {kLab}, {}}), (QStringList{"mute:lab", "read:acked"}));

    // Once the message has its sequence, its mark goes too.
    exec("UPDATE team_chat_messages SET seq = 9 WHERE id = 'unsent'");
    EXPECT_EQ(batchTargets().first(), "read:unsent");
}

TEST_F(TeamChatAttentionTest, PushAnswersSettleOnlyTheOperationsTheyName)
{
    seedRecord(QStringLiteral("mute"), kLab, stamp(1), QStringLiteral("op-1"));
    seedRecord(QStringLiteral("follow"), QStringLiteral("t"), stamp(1), QStringLiteral("op-2"));
    EXPECT_FALSE(store->teamMergeAttention({}, {QStringLiteral("op-1"), QStringLiteral("op-old")},
                                           {QStringLiteral("op-2")}, std::nullopt));
    EXPECT_EQ(attention(QStringLiteral("mute"), kLab).section(u'|', 1, 2), "0|0");
    EXPECT_EQ(attention(QStringLiteral("follow"), QStringLiteral("t")).section(u'|', 1, 2), "1|1");
}

TEST_F(TeamChatAttentionTest, PulledRecordsWinByClockThenOperation)
{
    seedRecord(QStringLiteral("mute"), kLab, stamp(5), QStringLiteral("op-m"));
    seedRecord(QStringLiteral("follow"), QStringLiteral("t"), stamp(5), QStringLiteral("op-m"));
    store->teamMergeAttention({record(QStringLiteral("mute"), kLab, false, stamp(5), QStringLiteral("op-a")),
                               record(QStringLiteral("follow"), QStringLiteral("t"), false, stamp(5),
                                      QStringLiteral("op-z")),
                               record(QStringLiteral("mute"), QStringLiteral("new"), true, stamp(1),
                                      QStringLiteral("op-n"))},
                              {}, {}, std::nullopt);
    // Equal clocks: only the greater op id replaces; the newer local change
    // stays pending.
    EXPECT_EQ(attention(QStringLiteral("mute"), kLab), QStringLiteral("1|1|0|%1|op-m").arg(stamp(5)));
    EXPECT_EQ(attention(QStringLiteral("follow"), QStringLiteral("t")),
              QStringLiteral("0|0|0|%1|op-z").arg(stamp(5)));
    EXPECT_EQ(attention(QStringLiteral("mute"), QStringLiteral("new")), QStringLiteral("1|0|0|%1|op-n").arg(stamp(1)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_sync_meta WHERE key = 'attention-applying'"), 0);
}

TEST_F(TeamChatAttentionTest, PulledReadsAndSavesReachReceiptsAndStarsSilently)
{
    exec("INSERT INTO team_sync_meta (key, value) VALUES ('attention-applying', '1')");
    exec("INSERT INTO team_chat_reads (message_id, read_at) VALUES ('early', 5)");
    exec("INSERT INTO team_chat_stars (message_id, starred_at) VALUES ('starred', 5)");
    exec("DELETE FROM team_sync_meta");

    store->teamMergeAttention({record(QStringLiteral("read"), QStringLiteral("early"), true, stamp(9),
                                      QStringLiteral("r1")),
                               record(QStringLiteral("read"), QStringLiteral("fresh"), true, stamp(9),
                                      QStringLiteral("r2")),
                               record(QStringLiteral("saved"), QStringLiteral("starred"), false, stamp(9),
                                      QStringLiteral("s1")),
                               record(QStringLiteral("saved"), QStringLiteral("liked"), true, stamp(9),
                                      QStringLiteral("s2"))},
                              {}, {}, std::nullopt);
    EXPECT_EQ(value("SELECT read_at FROM team_chat_reads WHERE message_id = 'early'"), "5");
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reads WHERE message_id = 'fresh'"), 1);
    EXPECT_EQ(value("SELECT group_concat(message_id) FROM team_chat_stars"), "liked");
    // The receipts and stars written by the merge made no records of their
    // own: the four pulled ones are all there is, none pending.
    EXPECT_EQ(value("SELECT COUNT(*) || '|' || SUM(pending) FROM team_chat_attention"), "4|0");
}

TEST_F(TeamChatAttentionTest, AResetLogPushesEverythingAgain)
{
    seedRecord(QStringLiteral("mute"), kLab, stamp(1), QStringLiteral("op-1"), false);
    exec("UPDATE team_chat_attention SET blocked = 1");
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("all")), 0);
    TeamAttentionPage page;
    page.head = 50;
    page.next = 40;
    page.logEpoch = QStringLiteral("e1");
    EXPECT_FALSE(store->teamMergeAttention({}, {}, {}, page));
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("all")), 40);

    // The head fell behind the cursor: the server lost its log.
    page.head = 10;
    page.next = 10;
    page.records = {record(QStringLiteral("mute"), QStringLiteral("x"), true, stamp(2), QStringLiteral("op-x"))};
    EXPECT_TRUE(store->teamMergeAttention(page.records, {QStringLiteral("op-1")}, {}, page));
    EXPECT_EQ(store->teamAttentionCursor(QStringLiteral("all")), 0);
    EXPECT_EQ(attention(QStringLiteral("mute"), kLab).section(u'|', 1, 2), "1|0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_attention WHERE target_id = 'x'"), 0);

    // Another epoch counts as a reset too.
    page.head = 60;
    page.logEpoch = QStringLiteral("e2");
    EXPECT_TRUE(store->teamMergeAttention({}, {}, {}, page));
}

TEST_F(TeamChatAttentionTest, AccessPredicateSeparatesConversationsFromChannels)
{
    struct Case
    {
        Access access;
        QStringList admitted;
    };
    for (const char *id : {"private:p", "dm:ann", "group:g", "other"})
        addChannel({QString::fromUtf8(id)});
    const Case cases[] = {
        {Access{Access::Mode::all, {}, {}}, {"lab", "other", "private:p"}},
        {Access{Access::Mode::all, {}, {"dm:ann"}}, {"dm:ann", "lab", "other", "private:p"}},
        {Access{Access::Mode::selected, {}, {}}, {}},
        {Access{Access::Mode::selected, {"lab", "private:p", "dm:ann"}, {"group:g"}}, {"group:g", "lab", "private:p"}},
    };
    for (const Case &c : cases) {
        const EmailStore::TeamSQLCondition condition = EmailStore::teamAllowedChannelSQL("c.id", c.access);
        QStringList admitted;
        for (const EmailStore::Row &row : rows("SELECT c.id AS id FROM team_channels c WHERE " + condition.sql
                                                   + " ORDER BY c.id",
                                               condition.parameters))
            admitted << row.value(QStringLiteral("id")).textValue().value_or(QString());
        EXPECT_EQ(admitted, c.admitted);
    }
}

} // namespace
